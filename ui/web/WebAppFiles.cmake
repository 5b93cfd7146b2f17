# Writes the page's service worker into Folder from Template: the version's files, every file of
# the folder named juliaset.* or juliaset-* but the service worker itself, with their SHA-256, and
# the version, a digest of them all.
# Usage: cmake -DFolder=<page folder> -DTemplate=<juliaset-sw.js> -P WebAppFiles.cmake
# (the build runs it once a page is linked; a test that deploys a build of its own, too)
file(GLOB files RELATIVE ${Folder} ${Folder}/juliaset.* ${Folder}/juliaset-*)
list(REMOVE_ITEM files juliaset-sw.js)
list(SORT files)
set(JULIASET_FILES "")
foreach(file IN LISTS files)
  file(SHA256 ${Folder}/${file} hash)
  string(APPEND JULIASET_FILES "  '${file}': '${hash}',\n")
endforeach()
string(SHA256 version "${JULIASET_FILES}")
string(SUBSTRING ${version} 0 16 JULIASET_VERSION)
configure_file(${Template} ${Folder}/juliaset-sw.js @ONLY)
