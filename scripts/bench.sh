#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ (Release with debug info), measures the editor on a
# generated Shift-JIS text of 1,000,000 lines (about 25 MB) and prints each figure against its
# goal. Takes two to three minutes. Arguments go to the benchmark program, for example
# --benchmark_filter=Swap to run a part (the summary then shows what was run).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-bench --target zelvar_bench zelvar_bench_text zelvar_bench_memory zelvar_bench_encoding \
  zelvar_bench_disk

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Peak memory in a process of its own, so that nothing else the benchmarks do adds to it.
build-bench/bench/zelvar_bench_text "$work/bench.txt"
build-bench/bench/zelvar_bench_memory "$work/bench.txt" >"$work/memory.json"
rm "$work/bench.txt"

build-bench/bench/zelvar_bench --benchmark_out="$work/bench.json" --benchmark_out_format=json "$@"

python3 - "$work/bench.json" "$work/memory.json" <<'EOF'
import json
import sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
memory = json.load(open(sys.argv[2]))


def find(family, arg=None, aggregate=None):
    """A benchmark's run, for one argument, or the aggregate (such as 'min') of its repetitions."""
    for run in runs:
        parts = run["run_name"].split("/")
        if parts[0] != family or (arg is not None and parts[1] != str(arg)):
            continue
        if run.get("aggregate_name") == aggregate:
            return run
    return None


rows = []


def row(what, measured, goal, ratio="", met=None):
    rows.append((what, measured, goal, ratio, "" if met is None else ("yes" if met else "NO")))


fill = find("BM_RawFill", aggregate="min")
if fill:
    row("raw fill: QPlainTextEdit::setPlainText of the decoded text (the floor)",
        f"{fill['real_time']:.0f} ms (cpu {fill['cpu_ms']:.0f} ms)", "floor", "1.00")


def against_fill(what, ms, cpu_ms, limit):
    if not fill:
        row(what, f"{ms:.0f} ms", f"<= {limit} x fill")
        return
    ratio = ms / fill["real_time"]
    cpu_ratio = cpu_ms / fill["cpu_ms"]
    row(what, f"{ms:.0f} ms (cpu {cpu_ms:.0f} ms)", f"<= {limit} x fill",
        f"{ratio:.2f} (cpu {cpu_ratio:.2f})", ratio <= limit)


load = find("BM_Load", aggregate="min")
if load:
    against_fill("open, the whole text in (event loop running between slices)", load["real_time"], load["cpu_ms"], 1.1)
    opens = [r for r in runs if r["run_name"].split("/")[0] == "BM_Load" and r.get("run_type") == "iteration"]
    first = max(r["first_screen_ms"] for r in opens)
    row("  first screen drawn after the open (slowest repetition)", f"{first:.0f} ms", "<= 200 ms", "", first <= 200)
    stall = max(r["longest_slice_ms"] for r in opens)
    row("  longest hold of the event loop after that (slowest repetition)", f"{stall:.0f} ms", "<= 50 ms", "",
        stall <= 50)
swap = find("BM_SwapAndUndo", aggregate="min")
if swap:
    against_fill("swap command, every line swappable", swap["real_time"], swap["cpu_ms"], 1.2)
    against_fill("undo of the swap", swap["undo_ms"], swap["undo_cpu_ms"], 1.2)
swap_long = find("BM_SwapAndUndoWithLongLine", aggregate="min")
if swap_long:
    against_fill("  the same with one line of 20,000 characters among them (held as pieces)", swap_long["real_time"],
                 swap_long["cpu_ms"], 1.2)
    against_fill("  its undo", swap_long["undo_ms"], swap_long["undo_cpu_ms"], 1.2)
for arg, what in ((0, 'the text "_"'), (1, 'the regular expression "(\\w+)_(\\d+)" with its groups swapped')):
    replace_all = find("BM_ReplaceAllAndUndo", arg, aggregate="min")
    if replace_all:
        against_fill(f"replace all of {what}, hits on every line", replace_all["real_time"], replace_all["cpu_ms"], 1.2)
        against_fill("  its undo", replace_all["undo_ms"], replace_all["undo_cpu_ms"], 1.2)
replace_long = find("BM_ReplaceAllInOneLongLine", aggregate="min")
if replace_long:
    row(f"replace all of a regular expression in one line of {replace_long['file_MB']:.0f} MB (a hit every 48 characters); its undo",
        f"{replace_long['real_time']:.0f} ms; {replace_long['undo_ms']:.0f} ms", "no freeze (<= 5 s)", "",
        replace_long["real_time"] <= 5000)
width = find("BM_WidthChange", aggregate="min")
if width:
    row("window made wider and back with the whole text in; memory taken", f"{width['real_time']:.0f} ms; "
        f"{width['memory_MB']:.0f} MB", "<= 50 ms", "", width["real_time"] <= 50)
VIEWS = (("0/0", "plain"), ("1/0", "line numbers"), ("0/1", "wrap"), ("1/1", "line numbers and wrap"))


def view_run(family, args, aggregate=None):
    """A run of a benchmark of the view, for its arguments (line numbers / wrap, "0/1")."""
    return next((r for r in runs if r["run_name"].split("/")[:3] == [family] + args.split("/")
                 and r.get("aggregate_name") == aggregate), None)


plain_scroll = view_run("BM_ScrollPages", "0/0", "min")
for args, name in VIEWS:
    scroll = view_run("BM_ScrollPages", args, "min")
    if not scroll or not plain_scroll:
        continue
    ratio = scroll["real_time"] / plain_scroll["real_time"]
    what = "scroll 200 pages down, each painted" if args == "0/0" else "  the same"
    row(f"{what}: {name}", f"{scroll['real_time']:.0f} ms ({scroll['page_ms']:.2f} ms a page)",
        "floor" if args == "0/0" else "<= 1.1 x plain", f"{ratio:.2f}", None if args == "0/0" else ratio <= 1.1)
plain_typing = view_run("BM_TypeAndPaint", "0/0")
for args, name in VIEWS:
    typing = view_run("BM_TypeAndPaint", args)
    if not typing or not plain_typing:
        continue
    ratio = typing["real_time"] / plain_typing["real_time"]
    what = "a character typed in sight and painted" if args == "0/0" else "  the same"
    row(f"{what}: {name}", f"{typing['real_time']:.0f} us", "floor" if args == "0/0" else "<= 1.1 x plain",
        f"{ratio:.2f}", None if args == "0/0" else ratio <= 1.1)
toggle = find("BM_WrapToggle", aggregate="min")
if toggle:
    row("wrap turned on and off again with the whole text in, each painted; memory taken",
        f"{toggle['real_time']:.0f} ms; {toggle['memory_MB']:.0f} MB", "<= 200 ms", "", toggle["real_time"] <= 200)
wrapped_width = find("BM_WidthChangeWrapped", aggregate="min")
if wrapped_width:
    row("  window made wider and back with lines wrapped", f"{wrapped_width['real_time']:.0f} ms", "<= 50 ms", "",
        wrapped_width["real_time"] <= 50)
zoom = find("BM_ZoomStep", aggregate="min")
if zoom:
    row("the text one size larger and back, each painted", f"{zoom['real_time']:.0f} ms", "<= 200 ms", "",
        zoom["real_time"] <= 200)
save = find("BM_Save", aggregate="min")
if save:
    against_fill("save: EditLines::SaveToFile (with fsync)", save["real_time"], save["cpu_ms"], 0.2)
copy = find("BM_RecoveryCopy", aggregate="min")
if copy:
    copies = [r for r in runs if r["run_name"].split("/")[0] == "BM_RecoveryCopy" and r.get("run_type") == "iteration"]
    hold = max(r["longest_hold_ms"] for r in copies)
    written = min(r["write_ms"] for r in copies)
    row("recovery copy while the window runs: longest hold of the event loop (slowest repetition); "
        "taken and written, after the second's wait", f"{hold:.0f} ms; {written:.0f} ms", "<= 50 ms", "", hold <= 50)

long_line = find("BM_LoadOneLongLine", aggregate="min")
if long_line:
    runs_long = [r for r in runs if r["run_name"].split("/")[0] == "BM_LoadOneLongLine" and r.get("run_type") == "iteration"]
    first = max(r["first_screen_ms"] for r in runs_long)
    stall = max(r["longest_slice_ms"] for r in runs_long)
    row(f"open of one line of {long_line['file_MB']:.0f} MB (minified), the whole line in",
        f"{long_line['real_time']:.0f} ms", "no freeze", "")
    row("  its first screen; its longest hold of the event loop after that (slowest repetition)",
        f"{first:.0f} ms; {stall:.0f} ms", "<= 200 ms; <= 50 ms", "", first <= 200 and stall <= 50)

ENCODINGS = (("utf8", "UTF-8"), ("utf16le", "UTF-16LE"), ("utf16be", "UTF-16BE"), ("eucjp", "EUC-JP"),
             ("iso2022jp", "ISO-2022-JP"))
for key, name in ENCODINGS:
    fill_in = find("BM_RawFillIn", key, aggregate="min")
    load_in = find("BM_LoadIn", key, aggregate="min")
    if fill_in and load_in:
        ratio = load_in["real_time"] / fill_in["real_time"]
        cpu_ratio = load_in["cpu_ms"] / fill_in["cpu_ms"]
        row(f"open of the same text in {name}, against its own fill "
            f"({fill_in['real_time']:.0f} ms, cpu {fill_in['cpu_ms']:.0f} ms)",
            f"{load_in['real_time']:.0f} ms (cpu {load_in['cpu_ms']:.0f} ms)", "<= 1.1 x fill",
            f"{ratio:.2f} (cpu {cpu_ratio:.2f})", ratio <= 1.1)


def tally_run(key, lines):
    """The byte tally's run for one encoding ('' for Shift-JIS) and document size."""
    wanted = ["BM_ByteTallyUpdate", str(lines)] if not key else ["BM_ByteTallyUpdateIn", key, str(lines)]
    return next((r for r in runs if r["run_name"].split("/")[:len(wanted)] == wanted
                 and r.get("run_type") == "iteration"), None)


for key, name in (("", "Shift-JIS"),) + ENCODINGS:
    for lines in (10000, 1000000):
        tally = tally_run(key, lines)
        if tally:
            row(f"byte total after a one-character edit in {name} (tally update + read), {lines:,} lines",
                f"{tally['real_time']:.2f} us", "<= 5 us", "", tally["real_time"] <= 5)
for lines in (10000, 1000000):
    edit = find("BM_ByteTotalAfterEdit", lines)
    floor = find("BM_EditFloor", lines)
    if edit and floor:
        row(f"  the whole edit + total in the editing area, {lines:,} lines (Qt's edit alone)",
            f"{edit['real_time']:.1f} us ({floor['real_time']:.1f} us)", "context")

rule = find("BM_SwapRule")
if rule:
    speed = rule["bytes_per_second"] / 1e6
    row("swap rule alone (zelvar::swapLineSides over every line)", f"{speed:.0f} MB/s", ">= 500 MB/s", "",
        speed >= 500)

for arg, what in ((0, 'the text "_"'), (1, 'the regular expression')):
    replace_rule = find("BM_ReplaceRule", arg)
    if replace_rule:
        row(f"replace rule alone (ReplacePattern::replaceAll over every line), {what}",
            f"{replace_rule['real_time']:.0f} ms", "context")

peak = memory["peak_bytes"] / memory["file_bytes"]
row("peak memory, document open, shown and painted (VmHWM)",
    f"{memory['peak_bytes'] / 1e6:.0f} MB for a {memory['file_bytes'] / 1e6:.1f} MB file",
    "<= 9 x file", f"{peak:.1f}", peak <= 9)

lines = memory["lines"]
print()
print(f"Document: {lines:,} lines, {memory['file_bytes'] / 1e6:.1f} MB of Shift-JIS. Whole-document "
      "figures are the quickest of their repetitions; cpu = processor time of the measuring thread.")
print()
print("| What | Measured | Goal | Ratio | Met |")
print("|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
EOF

echo
echo "The same text in UTF-8 (goals: detection >= 1 GB/s; decoding close to QString::fromUtf8, well"
echo "under 100 ms):"
build-bench/bench/zelvar_bench_encoding

echo
echo "The look at the open file on disk when the window becomes active and before each save (goal:"
echo "one stat, a few microseconds; the watch itself costs nothing while nothing changes):"
build-bench/bench/zelvar_bench_disk

bash bench/filter_vs_perl.sh build-bench
