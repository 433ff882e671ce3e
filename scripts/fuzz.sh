#!/bin/sh
# Builds the fuzz targets with clang in build-fuzz/ and runs each for the given
# seconds (default 60) from its seed corpus, then prints executions and findings
# per target. A finding fails the run; its reproducer stays in
# build-fuzz/fuzz/findings/<target>/.
set -eu
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build=build-fuzz
case "$seconds" in
    ''|*[!0-9]*|0) echo "usage: $0 [seconds per target]" >&2; exit 2 ;;
esac

launcher=""
if command -v ccache >/dev/null 2>&1; then
    launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DVELMORA_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $launcher >/dev/null
cmake --build "$build" --target velmora_fuzz

out="$build/fuzz"
targets=0
failures=0
report="$out/report.txt"
: > "$report"
for source in fuzz/*.cpp; do
    target=$(basename "$source" .cpp)
    findings="$out/findings/$target"
    work="$out/work/$target"
    log="$out/logs/$target.log"
    rm -rf "$findings" "$work"
    mkdir -p "$findings" "$work" "$out/logs"
    # New inputs go to the work folder; the seeds in the repository stay as they are.
    set +e
    "$out/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" >"$log" 2>&1
    status=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    # Slow units are kept for a look but are no finding.
    count=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
    targets=$((targets + 1))
    if [ "$status" -ne 0 ] || [ "$count" -ne 0 ]; then
        failures=$((failures + 1))
        echo "$target: finding (exit $status), see $log and $findings" >&2
    fi
    printf '%-24s %12s %9s\n' "$target" "${runs:-0}" "$count" >> "$report"
done

printf '%-24s %12s %9s\n' target executions findings
cat "$report"
echo "fuzz: $((targets - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
