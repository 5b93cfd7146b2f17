# The web build: Debian's Emscripten, which works offline from its frozen cache.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# At -O2 and above emcc minifies the JavaScript with acorn, which Debian ships as a module of
# its own node; emcc's node finds it only through NODE_PATH.
# Each link also makes the program's two modules, with fused products and without
# (relaxed-simd-link.mjs).
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs node
                              ${CMAKE_CURRENT_LIST_DIR}/relaxed-simd-link.mjs)

# wasm32 has no 64 x 64 -> 128-bit multiply: clang's unsigned __int128 product is a call into
# the compiler's runtime, slower than the software type's four 32-bit products (a Draw about
# 7 % slower, juliaset_node_kernel_bench).
string(APPEND CMAKE_CXX_FLAGS_INIT " -DJULIASET_SOFT_NO_INT128")

# WebAssembly's 128-bit SIMD: Draw's step in pairs of doubles runs two orbits a register, about
# 1.6 times as fast as the software type alone (juliaset_node_kernel_bench). Every browser of
# today has it (Chromium 91, Firefox 89, Safari 16.4, node 16.4).
string(APPEND CMAKE_CXX_FLAGS_INIT " -msimd128")

