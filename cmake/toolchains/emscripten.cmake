# The web build: Debian's Emscripten, which works offline from its frozen cache.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# At -O2 and above emcc minifies the JavaScript with acorn, which Debian ships as a module of
# its own node; emcc's node finds it only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
