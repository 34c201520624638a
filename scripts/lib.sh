# Shared by scripts/build, scripts/run and scripts/test. Sourced, not run.

root=${root:-$(cd "$(dirname "$0")/.." && pwd)}
jobs=$(nproc 2>/dev/null || echo 2)

install_missing_packages() {
    missing=""
    for p in $(grep -v '^#' "$root/scripts/packages"); do
        st=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        case "$st" in
            *" installed") ;;
            *) missing="$missing $p" ;;
        esac
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -q
    # shellcheck disable=SC2086
    $sudo_cmd apt-get install -y -q --no-install-recommends $missing
}

# configure_and_build DIR BUILD_TYPE "EXTRA CMAKE ARGS" [cmake --build args...]
configure_and_build() {
    dir=$1; type=$2; extra=$3; shift 3
    # A configure that failed half way leaves a cache but no build files:
    # configure again until the build files exist.
    if [ ! -f "$dir/CMakeCache.txt" ] || [ ! -f "$dir/Makefile" ]; then
        # shellcheck disable=SC2086
        cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" $extra || return 1
    fi
    cmake --build "$dir" -j "$jobs" "$@"
}
