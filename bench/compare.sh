#!/usr/bin/env bash
# Crawls one generated site with our headless scan, wget2 and linkchecker, and loads it with wrk
# and our HTTP layer, all against the same local nginx, then prints one table.
#
#   bench/compare.sh [BUILD_DIR]          (PAGES=20000 SECONDS_PER_WRK=10 in the environment)
#
# REPORT_ONLY=1 prints the table again from the outputs of the last run without running anything.
#
# BUILD_DIR holds bench/headless_scan and bench/http_bench already built; the site and every
# tool's output go to BUILD_DIR/bench-site. Needs nginx, wrk, wget2, linkchecker and /usr/bin/time
# (scripts/bench.sh installs them).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
pages=${PAGES:-20000}
wrk_seconds=${SECONDS_PER_WRK:-10}
threads=16
work="$build/bench-site"

for tool in nginx wrk wget2 linkchecker /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing (run scripts/bench.sh)" >&2; exit 1; }
done
for program in headless_scan http_bench; do
    [ -x "$build/bench/$program" ] || { echo "compare.sh: $build/bench/$program is not built" >&2; exit 1; }
done

if [ -z "${REPORT_ONLY:-}" ]; then
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"
rm -rf "$work"
mkdir -p "$work"
python3 "$here/sitegen.py" "$work" --port "$port" --pages "$pages"

nginx -p "$work" -c "$work/nginx.conf" 2>>"$work/nginx-start.log"
stop_nginx() { nginx -p "$work" -c "$work/nginx.conf" -s quit 2>/dev/null || true; }
trap stop_nginx EXIT
for _ in $(seq 50); do
    curl -s -o /dev/null "$base/robots.txt" && break
    sleep 0.1
done

timed() { # timed NAME COMMAND...: runs the command under /usr/bin/time -v into $work/NAME.time
    local name=$1
    shift
    /usr/bin/time -v -o "$work/$name.time" "$@"
}

echo "$(nproc)|$(cut -d' ' -f1-3 /proc/loadavg)" >"$work/machine.txt"

echo "== our headless scan, $threads slots" >&2
timed ours "$build/bench/headless_scan" --url "$base/" --threads "$threads" --images on --robots on \
    --csv "$work/ours.csv" >"$work/ours.txt" 2>"$work/ours.progress" || echo "headless_scan exited $?" >&2
tail -n 1 "$work/ours.progress" >&2 || true

echo "== our headless scan, $threads slots, one parse worker" >&2
timed ours1 "$build/bench/headless_scan" --url "$base/" --threads "$threads" --images on --robots on --workers 1 \
    --csv "$work/ours1.csv" >"$work/ours1.txt" 2>"$work/ours1.progress" || echo "headless_scan exited $?" >&2

# Every request says "Connection: close" unless the site's own custom header replaces it; with
# "Connection: keep-alive" there, connections are reused as wget2 reuses them by default.
echo "== our headless scan, $threads slots, custom header Connection: keep-alive" >&2
timed ourska "$build/bench/headless_scan" --url "$base/" --threads "$threads" --images on --robots on \
    --header "Connection: keep-alive" --csv "$work/ourska.csv" >"$work/ourska.txt" 2>"$work/ourska.progress" \
    || echo "headless_scan exited $?" >&2

echo "== wget2 --spider -r, $threads threads" >&2
mkdir -p "$work/wget2-dir"
(cd "$work/wget2-dir" && timed wget2 wget2 --spider -r -l inf --max-threads=$threads --robots=on --tries=1 \
    "$base/" >"$work/wget2.out" 2>&1) || true

# Our scan sends "Connection: close" with every request, so each costs a new connection; wget2
# keeps its connections open. The same header makes it pay for a connection per request too.
echo "== wget2 --spider -r, $threads threads, Connection: close" >&2
rm -rf "$work/wget2-dir"
mkdir -p "$work/wget2-dir"
(cd "$work/wget2-dir" && timed wget2close wget2 --spider -r -l inf --max-threads=$threads --robots=on --tries=1 \
    "--header=Connection: close" "$base/" >"$work/wget2close.out" 2>&1) || true

echo "== linkchecker, $threads threads" >&2
cat >"$work/linkcheckerrc" <<EOF
[checking]
threads=$threads
# Above 10 only counts for servers sending a "LinkChecker" header, which the site's config adds.
maxrequestspersecond=100000
robotstxt=1
EOF
# linkchecker run as root drops to "nobody", which must be able to write its summary file.
: >"$work/linkchecker.txt"
chmod a+w "$work/linkchecker.txt"
timed linkchecker linkchecker -f "$work/linkcheckerrc" --no-warnings --no-status -o csv \
    -F "text/utf-8/$work/linkchecker.txt" "$base/" >"$work/linkchecker.csv" 2>"$work/linkchecker.err" || true

for c in 1 16 64; do
    echo "== wrk, $c connections" >&2
    t=$((c < 4 ? c : 4))
    timed "wrk$c" wrk -c "$c" -t "$t" -d "${wrk_seconds}s" -s "$here/wrk-urls.lua" "$base" -- "$work/paths.txt" \
        >"$work/wrk$c.txt" 2>&1 || true
done

echo "== our HTTP layer over the page list" >&2
timed http_bench "$build/bench/http_bench" --urls "$work/urls.txt" >"$work/http_bench.txt" 2>&1 || true

fi

python3 - "$work" <<'EOF'
import csv
import re
import sys

work = sys.argv[1]


def read(name):
    try:
        with open("%s/%s" % (work, name), errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def usage(name):
    text = read(name + ".time")
    def field(label):
        m = re.search(re.escape(label) + r": (\S+)", text)
        return m.group(1) if m else "0"
    wall = field("Elapsed (wall clock) time (h:mm:ss or m:ss)")
    seconds = 0.0
    for part in wall.split(":"):
        seconds = seconds * 60 + float(part)
    cpu = float(field("User time (seconds)")) + float(field("System time (seconds)"))
    return seconds, cpu, int(field("Maximum resident set size (kbytes)"))


summary = dict(line.split() for line in read("summary.txt").splitlines())
pages = int(summary["pages"])
expected = {}
for row in csv.DictReader(open("%s/broken.csv" % work)):
    expected[row["url"]] = (row["status"], row["target"])
aliases = {}
for url, (status, target) in expected.items():
    aliases[url] = url
    if target:
        aliases[target] = url


def score(reported):
    """reported: {url: status}. A redirect to a failure counts when either end is reported."""
    found = {}
    false = {}
    for url, status in reported.items():
        if url in aliases:
            found[aliases[url]] = status
        else:
            false[url] = status
    missed = sorted(set(expected) - set(found))
    wrong = sorted(u for u, s in found.items() if not s.startswith(expected[u][0]))
    return found, missed, false, wrong


def scan_csv(name):
    found = {}
    try:
        with open("%s/%s.csv" % (work, name), newline="") as f:
            for row in csv.DictReader(f):
                found[row["url"]] = row["status"]
    except OSError:
        pass
    return found


def wget2_errors(name):
    found = {}
    for m in re.finditer(r"HTTP ERROR response (\d+) [^\[\n]*\[(\S+)\]", read(name + ".out")):
        found[m.group(2)] = m.group(1)
    return found


ours = scan_csv("ours")
ours1 = scan_csv("ours1")
ourska = scan_csv("ourska")
wget2 = wget2_errors("wget2")
wget2close = wget2_errors("wget2close")
checker = {}
lines = [l for l in read("linkchecker.csv").splitlines() if not l.startswith("#")]
for row in csv.DictReader(lines, delimiter=";"):
    if row.get("valid") == "False":
        checker[row["url"]] = row["result"]

figures = dict(line.split(None, 1) for line in read("ours.txt").splitlines() if " " in line)
figures1 = dict(line.split(None, 1) for line in read("ours1.txt").splitlines() if " " in line)
figuresKa = dict(line.split(None, 1) for line in read("ourska.txt").splitlines() if " " in line)

rows = []
for name, label, reported, urls in (
        ("ours", "our headless scan (16 slots)", ours, int(figures.get("checked", "0"))),
        ("ours1", "  the same, one parse worker", ours1, int(figures1.get("checked", "0"))),
        ("ourska", "  the same, Connection: keep-alive", ourska, int(figuresKa.get("checked", "0"))),
        ("wget2", "wget2 --spider -r (16 threads)", wget2, None),
        ("wget2close", "  the same, Connection: close", wget2close, None),
        ("linkchecker", "linkchecker (16 threads)", checker, None)):
    wall, cpu, rss = usage(name)
    found, missed, false, wrong = score(reported)
    if urls is None and name.startswith("wget2"):
        m = re.search(r"Downloaded: (\d+) files.*?(\d+) redirects, (\d+) errors", read(name + ".out"))
        urls = sum(int(x) for x in m.groups()) if m else 0
    if urls is None and name == "linkchecker":
        m = re.findall(r"(\d+) URLs? checked", read("linkchecker.txt"))
        urls = int(m[-1]) if m else 0
    rows.append((label, wall, pages / wall if wall else 0, urls / wall if wall and urls else 0, cpu, rss,
                 "%d" % len(found), "%d" % len(missed), "%d" % len(false)))
    if name == "ours" or missed or false:
        detail = open("%s/%s.differences.txt" % (work, name), "w")
        for u in missed:
            detail.write("missed %s %s\n" % (u, expected[u][0]))
        for u, s in sorted(false.items()):
            detail.write("false %s %s\n" % (u, s))
        for u in wrong:
            detail.write("status %s expected %s got %s\n" % (u, expected[u][0], found[u]))
        detail.close()

wrk = {}
for c in (1, 16, 64):
    text = read("wrk%d.txt" % c)
    m = re.search(r"Requests/sec:\s+([\d.]+)", text)
    total = re.search(r"(\d+) requests in", text)
    wall, cpu, rss = usage("wrk%d" % c)
    rate = float(m.group(1)) if m else 0.0
    wrk[c] = rate
    requests = int(total.group(1)) if total else 0
    rows.append(("wrk Connection: close (%d conn)" % c, wall, None, rate, cpu, rss, "-", "-", "-"))

print()
print("Machine: %s CPUs, load average before the runs %s" % (read("machine.txt").split("|")[0], read("machine.txt").split("|")[-1].strip()))
print("Site: %d pages, %s link occurrences, %d broken links in the generator's list" % (pages, summary["occurrences"], len(expected)))
print()
print("%-34s %8s %9s %9s %8s %9s %6s %6s %6s" % ("tool", "wall s", "pages/s", "URLs/s", "CPU s", "RSS MB", "found", "missed", "false"))
for label, wall, pps, ups, cpu, rss, found, missed, false in rows:
    print("%-34s %8.1f %9s %9.0f %8.2f %9.1f %6s %6s %6s"
          % (label, wall, "-" if pps is None else "%.0f" % pps, ups, cpu, rss / 1024.0, found, missed, false))
print("(pages/s: the site's pages over the wall time; URLs/s: requests or URLs checked over the wall time)")
print("CPU s per 1,000 pages: ours %.3f, one parse worker %.3f, keep-alive %.3f, wget2 %.3f, wget2 with Connection: close %.3f"
      % tuple(usage(n)[1] * 1000.0 / pages for n in ("ours", "ours1", "ourska", "wget2", "wget2close")))
# The main thread files every result and starts every request: the scan's serial stage.
print("our main thread's CPU s: %s with the pool, %s with one parse worker, %s with keep-alive (scan's own clock: %s, %s, %s s)"
      % (tuple(f.get("main_thread_cpu_seconds", "?") for f in (figures, figures1, figuresKa))
         + tuple(f.get("seconds", "?") for f in (figures, figures1, figuresKa))))
same = read("ours.csv") == read("ours1.csv") and read("ours.csv") != ""
print("our CSV with the full pool and with one parse worker: %s" % ("byte-identical" if same else "DIFFERENT"))
sameKa = read("ours.csv") == read("ourska.csv") and read("ours.csv") != ""
print("our CSV with Connection: close and with keep-alive: %s" % ("byte-identical" if sameKa else "DIFFERENT"))

print()
print("HTTP layer (http_bench --urls) against wrk, both with \"Connection: close\":")
print("%-10s %12s %12s %8s %14s" % ("in flight", "ours req/s", "wrk req/s", "ours/wrk", "ours CPU/1000"))
for line in read("http_bench.txt").splitlines():
    parts = line.split()
    if len(parts) == 6 and parts[0] in ("1", "16", "64"):
        c = int(parts[0])
        ours_rate = float(parts[3])
        ratio = ours_rate / wrk[c] if wrk.get(c) else 0
        print("%-10d %12.0f %12.0f %7.0f%% %14s" % (c, ours_rate, wrk.get(c, 0), ratio * 100, parts[5]))
print("target: ours >= 50% of wrk at 16")

records = int(figures.get("records", "0"))
occurrences = int(figures.get("occurrences", "0"))
idle = int(figures.get("idle_rss_kb", "0"))
_, _, peak = usage("ours")
peak_own = int(figures.get("peak_rss_kb", "0"))
budget = idle + (records * 1024 + occurrences * 100) / 1024.0
print()
print("Memory of our scan: %d records, %d link occurrences, idle RSS %.1f MB, peak RSS %.1f MB (getrusage %.1f MB)"
      % (records, occurrences, idle / 1024.0, peak / 1024.0, peak_own / 1024.0))
allowed = (records * 1024 + occurrences * 100) / 1024.0
print("  above idle: %.1f MB; allowed 1 KB/record + 100 B/occurrence = %.1f MB (%.0f%% of it used): %s"
      % ((peak - idle) / 1024.0, allowed / 1024.0, (peak - idle) * 100.0 / allowed if allowed else 0,
         "within the target" if peak <= budget else "OVER the target"))
print("  finished: %s, URLs checked %s, broken URLs %s, bad status without the bad flag %s"
      % (figures.get("finished", "?"), figures.get("checked", "?"), figures.get("broken_urls", "?"),
         figures.get("bad_status_not_flagged", "?")))
print()
print("Differences from the generator's list: %s/*.differences.txt" % work)
EOF
