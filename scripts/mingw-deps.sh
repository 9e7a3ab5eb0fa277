#!/usr/bin/env bash
# Builds the third-party libraries the core links, for Windows (x86_64, static), from Debian's own
# source packages: Debian ships no mingw-w64 build of them. The sources are fetched with apt-get
# through a private list of the system's mirror (the system's apt sources are not touched),
# unpacked with Debian's patches applied (dpkg-source), built with the mingw-w64 cross compiler
# and installed into one prefix that the `mingw` preset searches.
#   bash scripts/mingw-deps.sh [PREFIX]     (default build/mingw-deps/prefix)
# A library already installed in the prefix (its stamp file exists) is not built again; delete
# the prefix to start over. Needs mingw-w64, cmake, ninja, make and dpkg-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
PREFIX=${1:-$ROOT/build/mingw-deps/prefix}
WORK=$(dirname "$PREFIX")
JOBS=${JOBS:-3}
HOST=x86_64-w64-mingw32
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
mkdir -p "$PREFIX" "$WORK/src" "$PREFIX/stamps"

# Source package name, then the libraries it gives.
PACKAGES=(tinyxml2 libjsoncpp googletest libmcrypt openssl curl libarchive)

missing=()
for p in "${PACKAGES[@]}"; do [ -f "$PREFIX/stamps/$p" ] || missing+=("$p"); done
[ ${#missing[@]} -eq 0 ] && { echo "mingw-deps: all built in $PREFIX"; exit 0; }

# A private deb-src list of the system's own mirror.
APT=$WORK/apt
mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial"
sed -n '1,/^$/p' /etc/apt/sources.list.d/debian.sources | sed 's/^Types: deb$/Types: deb-src/' >"$APT/src.sources"
O=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$APT" -o "Dir::State::Lists=$APT/lists"
   -o "Dir::Cache=$APT/cache")
apt-get "${O[@]}" -qq update
(cd "$WORK/src" && apt-get "${O[@]}" -qq source --download-only "${missing[@]}" 2>&1 | grep -v -e '^NOTICE' -e 'git clone' -e 'salsa' -e 'retrieve the latest' -e 'unsandboxed' || true)

# Unpacks source package $1 (Debian's patches applied) and prints its folder.
unpack() {
  local dsc
  dsc=$(ls "$WORK/src/$1"_*.dsc | head -1)
  local dir=$WORK/src/$1-tree
  rm -rf "$dir"
  dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
  echo "$dir"
}

cmake_build() {  # source folder, then extra cmake options
  local src=$1; shift
  cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF -DTORQWIN_MINGW_PREFIX="$PREFIX" "$@" >"$src/_configure.log" 2>&1
  cmake --build "$src/_build" -j "$JOBS" >"$src/_build.log" 2>&1
  cmake --install "$src/_build" >/dev/null
}

build() {
  local p=$1 src start=$SECONDS
  echo "mingw-deps: building $p"
  src=$(unpack "$p")
  case $p in
    tinyxml2)
      cmake_build "$src" -Dtinyxml2_BUILD_TESTING=OFF ;;
    libjsoncpp)
      cmake_build "$src" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DBUILD_STATIC_LIBS=ON \
        -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON ;;
    googletest)
      cmake_build "$src" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON ;;
    libmcrypt)
      # Its configure adds a libtool-only flag for this host to every link test, so the C library's
      # functions are given rather than probed.
      (cd "$src" && ./configure --host=$HOST CC=$HOST-gcc-posix --prefix="$PREFIX" --disable-shared --enable-static \
         --disable-posix-threads --disable-dynamic-loading ac_cv_func_memmove=yes ac_cv_func_memset=yes \
         ac_cv_func_strchr=yes ac_cv_func_strdup=yes ac_cv_func_strrchr=yes ac_cv_func_bzero=no ac_cv_func_mlock=no \
         ac_cv_func_malloc_0_nonnull=yes ac_cv_func_realloc_0_nonnull=yes \
         >_configure.log 2>&1 &&
       { make -j "$JOBS" -C modules && make -j "$JOBS" -C lib; } >_build.log 2>&1 && make -C lib install >/dev/null && make -C include install >/dev/null) ;;
    openssl)
      # libcrypto only (the core decrypts with it); no assembler, so no extra tools are needed.
      (cd "$src" && ./Configure mingw64 --cross-compile-prefix=$HOST- --prefix="$PREFIX" --libdir=lib no-shared \
         no-tests no-asm no-engine no-dso >_configure.log 2>&1 &&
       make -j "$JOBS" build_libs >_build.log 2>&1 && make install_dev >/dev/null) ;;
    curl)
      # Windows' own TLS (Schannel); HTTP and FTP are what the core speaks.
      cmake_build "$src" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
        -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF \
        -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_UNICODE=OFF ;;
    libarchive)
      cmake_build "$src" -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_CNG=OFF -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DENABLE_ZLIB=OFF -DENABLE_BZip2=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF \
        -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_INSTALL=ON
      # It builds a DLL beside the static library whatever it is told: the static one is "-larchive".
      mv "$PREFIX/lib/libarchive_static.a" "$PREFIX/lib/libarchive.a"
      rm -f "$PREFIX/lib/libarchive.dll.a" "$PREFIX/bin/libarchive.dll" ;;
  esac
  touch "$PREFIX/stamps/$p"
  echo "mingw-deps: $p built in $((SECONDS - start)) s"
}

for p in "${missing[@]}"; do build "$p"; done
echo "mingw-deps: done in $PREFIX"
