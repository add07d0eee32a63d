#!/usr/bin/python3
"""Stands in for a BBS node on another machine that reaches the BBS through
an SMB share: locks a byte range of a file there as a node's redirector does
(an SMB2 LOCK request that fails at once when another holder's lock is in the
way, as a DOS lock call does), holds it, and lets go.

    smb_node.py HOST PORT SHARE FILE OFFSET LENGTH MILLISECONDS

Prints "locked" once the server has granted the lock, or "refused" (and ends
with 1) when the server refused it for another holder's lock. Holds it for
MILLISECONDS, or with 0 until its standard input closes, then unlocks and
ends. Any other failure is a message on standard error and exit code 2.
It logs on as a guest: the share maps every session to its own user.
"""
import sys
import time

try:
    from impacket import nt_errors
    from impacket import smb3structs as smb2
    from impacket.smbconnection import SMBConnection
except ImportError:
    print("smb_node.py: python3-impacket is missing: apt-get install -y python3-impacket", file=sys.stderr)
    sys.exit(2)

REFUSED = (nt_errors.STATUS_LOCK_NOT_GRANTED, nt_errors.STATUS_FILE_LOCK_CONFLICT)


def lock_request(server, tree, handle, offset, length, flags):
    """The status of one LOCK request. impacket's own lock() cannot form the
    request's array of locks on Python 3, so the request is made here."""
    element = smb2.SMB2_LOCK_ELEMENT()
    element["Offset"] = offset
    element["Length"] = length
    element["Flags"] = flags
    request = smb2.SMB2Lock()
    request["FileID"] = handle
    request["LockCount"] = 1
    request["Locks"] = element.getData()
    packet = server.SMB_PACKET()
    packet["Command"] = smb2.SMB2_LOCK
    packet["TreeID"] = tree
    packet["Data"] = request
    return server.recvSMB(server.sendSMB(packet))["Status"]


def main(host, port, share, name, offset, length, milliseconds):
    connection = SMBConnection(host, host, sess_port=int(port), preferredDialect=smb2.SMB2_DIALECT_002)
    connection.login("", "")
    tree = connection.connectTree(share)
    # Deny-none, for reading and writing, as a node opens the BBS files.
    handle = connection.openFile(tree, name, desiredAccess=smb2.FILE_READ_DATA | smb2.FILE_WRITE_DATA,
                                 shareMode=smb2.FILE_SHARE_READ | smb2.FILE_SHARE_WRITE)
    server = connection.getSMBServer()
    offset, length = int(offset), int(length)
    exclusive = smb2.SMB2_LOCKFLAG_EXCLUSIVE_LOCK | smb2.SMB2_LOCKFLAG_FAIL_IMMEDIATELY
    status = lock_request(server, tree, handle, offset, length, exclusive)
    if status in REFUSED:
        print("refused", flush=True)
        return 1
    if status != nt_errors.STATUS_SUCCESS:
        raise RuntimeError("lock of %s: status 0x%08x" % (name, status))
    print("locked", flush=True)

    if int(milliseconds) > 0:
        time.sleep(int(milliseconds) / 1000)
    else:
        sys.stdin.read()

    status = lock_request(server, tree, handle, offset, length, smb2.SMB2_LOCKFLAG_UNLOCK)
    if status != nt_errors.STATUS_SUCCESS:
        raise RuntimeError("unlock of %s: status 0x%08x" % (name, status))
    connection.closeFile(tree, handle)
    connection.logoff()
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 8:
        print("usage: smb_node.py HOST PORT SHARE FILE OFFSET LENGTH MILLISECONDS", file=sys.stderr)
        sys.exit(2)
    try:
        sys.exit(main(*sys.argv[1:]))
    except Exception as failure:  # the server's or the connection's, with its own text
        print("smb_node.py: %s" % failure, file=sys.stderr)
        sys.exit(2)
