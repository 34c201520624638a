# Shared by scripts/build, scripts/run, scripts/test and scripts/package.
# Sourced, not run.

root=${root:-$(cd "$(dirname "$0")/.." && pwd)}
jobs=$(nproc 2>/dev/null || echo 2)

# install_missing_packages [LIST...]: installs whatever Debian package of the
# lists (files of scripts/, one package per line) is not installed yet;
# scripts/packages when none is named.
install_missing_packages() {
    [ $# -eq 0 ] && set -- packages
    missing=""
    for list in "$@"; do
        for p in $(grep -v '^#' "$root/scripts/$list"); do
            st=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
            case "$st" in
                *" installed") ;;
                *) missing="$missing $p" ;;
            esac
        done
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
# Configures every time, so that the options given hold even in a tree that
# another script configured otherwise (a configure with a cache is quick),
# then builds what the remaining arguments ask for (--target ...).
configure_and_build() {
    dir=$1; type=$2; extra=$3; shift 3
    # shellcheck disable=SC2086
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" $extra || return 1
    cmake --build "$dir" -j "$jobs" "$@"
}

# What build/run/ holds: the three programs and every file the game reads,
# with their manual pages beside it (build/man/) for an install.
run_targets="--target rowdrop_run"
