#include "tests/interop/samba_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <stdexcept>

#include "tests/kit/program_on_path.h"
#include "tests/kit/source_tree.h"

namespace interop {

namespace {

// The smb.conf of the README: its indented block that starts with [global].
std::string ReadmeConfiguration() {
  std::istringstream readme(kit::ReadSourceFile("README.md"));
  std::string block;
  for (std::string line; std::getline(readme, line);) {
    if (block.empty() && line != "    [global]") continue;
    if (!line.empty() && line.rfind("    ", 0) != 0) break;
    block += (line.empty() ? "" : line.substr(4)) + "\n";
  }
  if (block.empty()) throw std::runtime_error("README.md shows no smb.conf");
  return block;
}

// The name of the first share a configuration defines.
std::string FirstShare(const std::string& configuration) {
  std::istringstream lines(configuration);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 2 && line.front() == '[' && line.back() == ']' && line != "[global]") {
      return line.substr(1, line.size() - 2);
    }
  }
  throw std::runtime_error("the README's smb.conf defines no share");
}

sockaddr_in Address(const std::string& host, int port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) throw std::runtime_error("no address " + host);
  return address;
}

// An address of the loopback network (127.0.0.0/8) for this server alone:
// nothing else listens there, so a port found free stays free for smbd.
std::string OwnLoopback() {
  std::random_device random;
  std::uniform_int_distribution<int> part(2, 254);
  return "127." + std::to_string(part(random)) + "." + std::to_string(part(random)) + "." +
         std::to_string(part(random));
}

// A port that nothing listens on now at host.
int FreePort(const std::string& host) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Address(host, 0);
  socklen_t size = sizeof address;
  bool found = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
               getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  if (fd >= 0) close(fd);
  if (!found) throw std::runtime_error("no free port at " + host);
  return ntohs(address.sin_port);
}

bool Accepts(const std::string& host, int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Address(host, port);
  bool connected = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return connected;
}

// Whether a child of this process has ended, leaving it to be waited for.
bool HasEnded(pid_t pid) {
  siginfo_t info = {};
  return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Debian's is in /usr/sbin, which a user's PATH often lacks.
std::string Smbd() {
  return access("/usr/sbin/smbd", X_OK) == 0 ? "/usr/sbin/smbd" : kit::ProgramOnPath("smbd", "samba");
}

}  // namespace

SambaServer::SambaServer(const std::string& directory) {
  // Should smbd end before it takes connections, it is tried again elsewhere.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Launch(directory)) return;
  }
  throw std::runtime_error("smbd did not start: " + Log());
}

SambaServer::~SambaServer() { Stop(); }

void SambaServer::Stop() {
  if (smbd_ == nullptr) return;
  kill(-smbd_->pid(), SIGTERM);
  smbd_->Wait();
  smbd_.reset();
}

bool SambaServer::Launch(const std::string& directory) {
  host_ = OwnLoopback();
  port_ = FreePort(host_);
  std::string readme = ReadmeConfiguration();
  share_ = FirstShare(readme);
  const passwd* account = getpwuid(geteuid());
  if (account == nullptr) throw std::runtime_error("this process's user has no name for smbd's guest");
  const std::string user = account->pw_name;
  const std::string& own = state_.path();
  for (const char* kept : {"private", "lock", "state", "cache", "run", "ncalrpc", "usershares", "winbindd"}) {
    state_.MakeDir(kept);
  }
  // The README's settings, then the test's own: a later value wins, also in a
  // section named again. Every session is the guest, this process's user,
  // whom a server not run as root cannot be forced to become again.
  std::ostringstream configuration;
  configuration << readme << "\n[global]\n"
                << "smb ports = " << port_ << "\n"
                << "interfaces = " << host_ << "/8\nbind interfaces only = yes\ndisable netbios = yes\n"
                << "private dir = " << own << "/private\nlock directory = " << own << "/lock\n"
                << "state directory = " << own << "/state\ncache directory = " << own << "/cache\n"
                << "pid directory = " << own << "/run\nncalrpc dir = " << own << "/ncalrpc\n"
                << "usershare path = " << own << "/usershares\nwinbindd socket directory = " << own << "/winbindd\n"
                << "log file = " << own << "/log.smbd\n"
                << "passdb backend = tdbsam:" << own << "/private/passdb.tdb\n"
                << "map to guest = Bad User\nguest account = " << user << "\n"
                << "load printers = no\nprintcap name = /dev/null\ndisable spoolss = yes\n"
                << "[" << share_ << "]\n"
                << "path = " << directory << "\nforce user =\nforce group =\n"
                << "guest ok = yes\nguest only = yes\n";
  std::string file = state_.Write("smb.conf", configuration.str());
  smbd_ = std::make_unique<kit::Child>(
      Smbd(),
      std::vector<std::string>{"--foreground", "--no-process-group", "--configfile=" + file, "--log-basename=" + own},
      kit::Start{.timeoutSeconds = 300});
  struct timespec tick = {0, 10000000};
  for (int waited = 0; waited < 3000; ++waited) {
    if (Accepts(host_, port_)) return true;
    if (HasEnded(smbd_->pid())) {
      Stop();
      return false;
    }
    nanosleep(&tick, nullptr);
  }
  Stop();
  throw std::runtime_error("smbd takes no connections after 30 s: " + Log());
}

std::vector<std::string> SambaServer::Node() const {
  // Debian's own Python, for which python3-impacket is installed, whatever else PATH names first.
  return {"/usr/bin/python3", kit::SourcePath("tests/interop/smb_node.py"), host_, std::to_string(port_), share_};
}

std::string SambaServer::Log() const {
  try {
    return kit::ReadFile(state_.path() + "/log.smbd");
  } catch (const std::runtime_error&) {
    return "(no log)";
  }
}

}  // namespace interop
