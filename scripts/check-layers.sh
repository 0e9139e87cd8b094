#!/usr/bin/env bash
# Checks that includes and library links go one way: the views (src/views, the gui/ folders and
# the browser-engine services of crawl/web) sit above the core areas, and the crawl drives the SEO
# engine, never the other way round. The interfaces between them live in src/services, below both.
#
#   scripts/check-layers.sh        prints each include or link that goes the wrong way; exits 1
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
complain() {
    echo "check-layers: $1" >&2
    status=1
}

# A core file is any source of src/ outside the views. The SEO results view's headless core
# (src/seo/view) draws the engine's charts, so it may use the widget-free charts of src/views.
views='^src/(views|crawl/web|seo/view)/|/gui/'

# "#include "<area>/..."", with quotes or brackets, as `file:line:text`.
includes_of() { # area file...
    local area=$1
    shift
    grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]${area}/" "$@" || true
}

mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | sort)
mapfile -t core < <(printf '%s\n' "${sources[@]}" | grep -vE "$views")

while IFS= read -r hit; do
    [ -n "$hit" ] && complain "a core file includes a view: $hit"
done < <(includes_of "(views|crawl/web|seo/view|[a-z_/]*/gui)" "${core[@]}")

mapfile -t seo < <(printf '%s\n' "${sources[@]}" | grep '^src/seo/')
while IFS= read -r hit; do
    [ -n "$hit" ] && complain "the SEO area includes the crawl: $hit"
done < <(includes_of crawl "${seo[@]}")

mapfile -t services < <(printf '%s\n' "${sources[@]}" | grep '^src/services/' || true)
if [ ${#services[@]} -gt 0 ]; then
    while IFS= read -r hit; do
        [ -n "$hit" ] && complain "a service interface includes an area above it: $hit"
    done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][a-z]+/' "${services[@]}" \
        | grep -vE '[<"](services|model|platform)/' || true)
fi

# The libraries follow the includes: no core library links a library of the views, and no SEO
# library links a crawl one.
mapfile -t lists < <(find src -name CMakeLists.txt | sort)
mapfile -t view_libraries < <(printf '%s\n' "${lists[@]}" | grep -E "$views" | xargs grep -ohE 'tarvelin_area_library\([a-z_]+' | sed 's/.*(//')
mapfile -t core_lists < <(printf '%s\n' "${lists[@]}" | grep -vE "$views")
if [ ${#view_libraries[@]} -eq 0 ]; then
    complain "no library of the views found: the check no longer knows their names"
else
    pattern="\\b($(IFS='|'; echo "${view_libraries[*]}"))\\b"
    while IFS= read -r hit; do
        [ -n "$hit" ] && complain "a core library links a library of the views: $hit"
    done < <(grep -HoE "$pattern" "${core_lists[@]}" | sort -u || true)
fi
while IFS= read -r hit; do
    [ -n "$hit" ] && complain "an SEO library links the crawl: $hit"
done < <(printf '%s\n' "${lists[@]}" | grep '^src/seo/' | xargs grep -HoE '\btarvelin_crawl[a-z_]*\b' || true)
exit $status
