# Run by cmake --install: makes each directory of QUORVEX_INSTALL_DIRS (below
# DESTDIR) that is not there yet, and each missing one above it, with mode
# rwxr-xr-x. A directory made by mkdir alone would take the installing
# user's umask; one that is there already keeps its mode and owner.
foreach(dir IN LISTS QUORVEX_INSTALL_DIRS)
  set(path "$ENV{DESTDIR}${dir}")
  set(missing)
  while(NOT EXISTS "${path}")
    list(PREPEND missing "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
  foreach(new IN LISTS missing)
    file(MAKE_DIRECTORY "${new}")
    file(CHMOD "${new}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
endforeach()
