# Shared by ./play and ./test: install what is missing, then configure and build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${RUTMARK_BUILD_DIR:-$ROOT/build}"

# Debian packages the build, the tests and the window need.
PACKAGES=(build-essential cmake pkg-config ccache git
  libbullet-dev libsdl2-dev libgl-dev libsqlite3-dev libcurl4-openssl-dev libstb-dev
  fonts-dejavu-core nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  mono-mcs mono-runtime xvfb xauth python3
  libcpp-httplib-dev libpq-dev postgresql chromium wrk)

missing_packages() {
  local p missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

ensure_packages() {
  local missing
  missing="$(missing_packages)"
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "Missing Debian packages. Run this once, then try again:"
    echo "  sudo apt-get install -y $missing"
    exit 1
  fi
}

build() {
  local jobs
  jobs="$(nproc 2>/dev/null || echo 2)"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$BUILD" -j "$jobs"
}
