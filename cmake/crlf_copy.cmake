# Copies text files into a directory with CR LF line ends, for Windows:
#   cmake "-DTEXTS=a.txt|b.xml" -DTO=DIR -P crlf_copy.cmake
string(REPLACE "|" ";" TEXTS "${TEXTS}")
foreach(text IN LISTS TEXTS)
  file(READ ${text} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  get_filename_component(name ${text} NAME)
  file(WRITE ${TO}/${name} "${content}")
endforeach()
