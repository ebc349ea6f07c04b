# Sourced by the build scripts: Ninja where it is installed, as it starts each step itself where make
# walks a makefile per target and folder, and keeps every core busy to the last link. A build folder
# keeps the generator it was made with (CMake reads CMAKE_GENERATOR for a new folder only), and a
# CMAKE_GENERATOR already set wins.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then
  export CMAKE_GENERATOR=Ninja
fi
