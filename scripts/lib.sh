# Shared by the build scripts; sourced, never run.

# Configures the Ninja tree $1 with the arguments that follow. A tree configured earlier with another generator
# cannot be reconfigured with Ninja, so its cache is dropped first.
configure_tree() {
    local build_dir=$1
    shift
    local cache="$build_dir/CMakeCache.txt"
    if [ -f "$cache" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache"; then
        echo "$build_dir was configured with another generator; configuring it afresh"
        rm -rf "$cache" "$build_dir/CMakeFiles"
    fi
    cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
}

# The clang tree that both the sanitizer pass and the fuzz targets are built in: every file compiled once with
# the address and undefined-behaviour sanitizers and libFuzzer's coverage hooks (which cost the tests little
# and spare a second build). -O1 is what the sanitizers are meant for; line tables are all their traces need.
# Prints the tree's absolute path.
checked_tree() {
    local build_dir=${CHECK_BUILD_DIR:-build-check}
    case $build_dir in /*) ;; *) build_dir=$PWD/$build_dir ;; esac
    CC=clang CXX=clang++ configure_tree "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DSETTINGS_SANITIZE=ON -DSETTINGS_FUZZ=ON >&2
    echo "$build_dir"
}
