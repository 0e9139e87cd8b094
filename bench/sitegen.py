#!/usr/bin/env python3
"""Writes a deterministic test site for the crawl benchmarks, with the nginx config that serves it.

    sitegen.py OUT_DIR --port PORT [--pages N] [--seed S] [--prose]

OUT_DIR receives:
  site/          the document root: pages in nested folders, images, a stylesheet, robots.txt
  nginx.conf     a config for 127.0.0.1:PORT with pid, logs and temp paths inside OUT_DIR
  urls.txt       every page URL (absolute), one a line
  paths.txt      the same as paths, for wrk
  broken.csv     url,status,target: every broken link a correct checker reachable from "/" must
                 report, obeying robots.txt; target is the redirect's end for redirects to a
                 failure, else empty
  summary.txt    counts (pages, link occurrences, distinct URLs) for judging memory figures

With --prose each page's text is a few paragraphs of ordinary prose instead of one repeated
sentence: plain sentences, some long ones, a few misspelt words, a comma-separated list that ends
with a full stop, a line of code or figures and a footer of tags or product details, as pages the
spelling and grammar checks meet.
The links, images and broken targets are the same as without it.

The site is a page tree (page i links to 2i+1 and 2i+2, so every page is reachable within
log2(N) levels) plus random cross links, so a crawl meets most URLs many times.
"""

import argparse
import os
import posixpath
import random
import sys

IMAGE_COUNT = 200
REDIRECT_COUNT = 300
BAD_REDIRECT_COUNT = 10
MISSING_COUNT = 120
GONE_COUNT = 10
ERROR_COUNT = 10
PRIVATE_COUNT = 20

# The smallest valid PNG: one transparent pixel.
PIXEL_PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360000002000100e221bc330000000049454e44ae426082")


def page_path(i):
    if i == 0:
        return "/index.html"
    return "/s%d/t%d/p%d.html" % (i % 17, (i // 17) % 13, i) if i % 3 else "/s%d/p%d.html" % (i % 17, i)


def relative(from_path, to_path):
    start = posixpath.dirname(from_path)
    rel = posixpath.relpath(to_path, start)
    return rel


PROSE_SENTENCES = [
    "We update this page whenever the schedule changes, so please check back before you travel.",
    "The museum is open from Tuesday to Sunday and closes early on public holidays.",
    "Our volunteers repaired the old bridge last summer with help from the local council.",
    "If you have any questions about your order, our support team will answer within two working days.",
    "The recipe needs three eggs, a cup of flour and a pinch of salt.",
    "Children under twelve must be accompanied by an adult at all times.",
    "Parking is free after six in the evening, but spaces near the entrance fill up quickly.",
    "She said that the results of the survey would be published in the spring.",
    "Please read the terms carefully before you sign up for the newsletter.",
    "The train from the city centre takes about forty minutes and runs every half hour.",
    "When the weather turned, the walkers took shelter in a small hut near the summit.",
    "This guide explains how to install the software on an older computer.",
    "Tickets booked online are cheaper than those bought at the door.",
    "The library recieved a large donation of books from a retired teacher.",
    "Our team beleives that good design starts with listening to the people who use it.",
    "Register now and get acess to every recording of last year's talks.",
]
LONG_SENTENCES = [
    "When we first opened the shop in the old market hall, the roof leaked, the heating worked only on "
    "Tuesdays, and the customers who found us had to walk past three empty units and a closed cafe, "
    "but they kept coming back.",
    "The committee, which met twice in March and once again in April after the consultation had closed, "
    "agreed that the path along the river should be widened, resurfaced and lit before the winter.",
    "Our members come from every part of the county, from the farms on the northern hills to the "
    "towns along the coast, and each of them brings a different view of what the club should be.",
]
LIST_SENTENCES = [
    "Home, About us, Products, Services, Prices, Blog, News, Events, Gallery, Careers, Press, Partners, "
    "Investors, Support, Downloads, Documentation, Community, Forum, Help, Contact, Privacy, Terms, "
    "Cookies, Accessibility, Sitemap, Login, Register, Cart.",
    "Sizes: small (S), medium (M), large (L), extra large (XL); colours: red/blue/green/black/white; "
    "materials: cotton, wool, linen - all machine washable at 30 degrees.",
]
# The footers of blog and shop templates: categories, tags and product details run together with
# brackets, slashes and semicolons up to a full stop.
TAG_LINES = [
    "Specifications: weight 2.5 kg (boxed); size 30 x 20 x 10 cm; colour black/grey/white; power 230 V - 50 Hz; "
    "warranty 2 years (parts) / 1 year (labour); model no. KX-200/B; made in the EU.",
    "Tags: news, events; sport (local) / weather - traffic; schools, council, planning (consultation); jobs/careers; "
    "arts - music, theatre, film; food & drink; property (for sale / to let); motors; family notices; letters, "
    "opinion, puzzles.",
    "Filed under: Travel / Europe / Italy - Rome, Florence, Venice; Tips (budget), Hotels (3-star, 4-star); Food - "
    "pasta, pizza, gelato; Last updated 12/03/2024 (see comments: 14); Share: email / print / link.",
]
CODE_LINES = [
    "Run ./configure --prefix=/usr/local && make -j4 && sudo make install; then edit /etc/app/app.conf (key=value) and restart.",
    "Opening hours: Mon-Fri 09:00-17:30, Sat 10:00-16:00, Sun closed; tel. +44 (0)20 7946 0958; VAT no. GB 123 4567 89.",
]


def prose(rng):
    """A few paragraphs of the text a checked page holds; the same for the same generator state."""
    paragraphs = []
    for _ in range(rng.randint(2, 5)):
        sentences = [rng.choice(PROSE_SENTENCES) for _ in range(rng.randint(3, 7))]
        if rng.random() < 0.3:
            sentences.insert(rng.randrange(len(sentences) + 1), rng.choice(LONG_SENTENCES))
        paragraphs.append("<p>%s</p>" % " ".join(sentences))
    if rng.random() < 0.5:
        paragraphs.insert(0, "<p>%s</p>" % rng.choice(LIST_SENTENCES))
    if rng.random() < 0.2:
        paragraphs.append("<p>%s</p>" % rng.choice(CODE_LINES))
    if rng.random() < 0.7:
        paragraphs.append("<p>%s</p>" % rng.choice(TAG_LINES).replace("&", "&amp;"))
    return "\n".join(paragraphs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--pages", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=20240101)
    parser.add_argument("--prose", action="store_true", help="pages of ordinary prose (see above)")
    args = parser.parse_args()

    n = args.pages
    if n < 50:
        sys.exit("sitegen: at least 50 pages")
    rng = random.Random(args.seed)
    out = os.path.abspath(args.out)
    site = os.path.join(out, "site")
    base = "http://127.0.0.1:%d" % args.port
    os.makedirs(site, exist_ok=True)

    # Broken targets, each linked from exactly one reachable page chosen below. Redirects to a
    # failure are reported by their link URL with the status their end gives.
    missing = ["/missing/m%d.html" % k for k in range(MISSING_COUNT)]
    gone = ["/gone/g%d.html" % k for k in range(GONE_COUNT)]
    errors = ["/err/e%d.html" % k for k in range(ERROR_COUNT)]
    bad_redirects = ["/r/bad%d" % k for k in range(BAD_REDIRECT_COUNT)]
    redirects = ["/r/ok%d" % k for k in range(REDIRECT_COUNT)]
    redirect_targets = {r: page_path(rng.randrange(1, n)) for r in redirects}
    bad_redirect_targets = {r: "/missing/via-redirect%d.html" % k for k, r in enumerate(bad_redirects)}

    broken = {}
    for url in missing:
        broken[url] = ("404", "")
    for url in gone:
        broken[url] = ("410", "")
    for url in errors:
        broken[url] = ("500", "")
    for url in bad_redirects:
        broken[url] = ("404", bad_redirect_targets[url])

    # Each broken target hangs off one public page; private pages (disallowed by robots.txt) are
    # linked from public pages and link to failures of their own that an obedient crawl never sees.
    broken_on = {}
    for url in list(broken):
        broken_on.setdefault(rng.randrange(0, n), []).append(url)
    private_pages = ["/private/q%d.html" % k for k in range(PRIVATE_COUNT)]
    private_on = {}
    for url in private_pages:
        private_on.setdefault(rng.randrange(0, n), []).append(url)
    redirect_on = {}
    for url in redirects:
        for _ in range(3):
            redirect_on.setdefault(rng.randrange(0, n), []).append(url)

    occurrences = 0
    targets = set()
    with open(os.path.join(out, "urls.txt"), "w") as urls, open(os.path.join(out, "paths.txt"), "w") as paths:
        for i in range(n):
            me = page_path(i)
            urls.write(base + me + "\n")
            paths.write(me + "\n")
            links = []
            for child in (2 * i + 1, 2 * i + 2):
                if child < n:
                    links.append(page_path(child))
            links.append(page_path(i // 2) if i else page_path(1))
            want = rng.randint(20, 40)
            while len(links) < want - len(broken_on.get(i, [])) - len(private_on.get(i, [])) - len(redirect_on.get(i, [])):
                links.append(page_path(rng.randrange(0, n)))
            links += broken_on.get(i, []) + private_on.get(i, []) + redirect_on.get(i, [])
            rng.shuffle(links)
            body = []
            for k, target in enumerate(links):
                form = k % 3
                if form == 0:
                    href = relative(me, target)
                elif form == 1:
                    href = target
                else:
                    href = base + target
                body.append('<li><a href="%s">link %d</a></li>' % (href, k))
                targets.add(target)
            occurrences += len(links)
            images = ["/img/i%d.png" % rng.randrange(IMAGE_COUNT) for _ in range(rng.randint(1, 3))]
            for img in images:
                targets.add(img)
            occurrences += len(images) + 1
            targets.add("/css/site.css")
            # Its own generator per page, so the prose leaves the links of the site as they are.
            text = prose(random.Random(args.seed * 7919 + i)) if args.prose else (
                "<p>Text of page %d. %s</p>" % (i, "Filler words for a realistic page size. " * 20))
            html = ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Page %d</title>\n'
                    '<link rel="stylesheet" href="/css/site.css"></head>\n<body><h1>Page %d</h1>\n%s\n<ul>\n%s\n</ul>\n'
                    '%s</body></html>\n') % (
                i, i, "\n".join('<img src="%s" alt="">' % relative(me, img) for img in images), "\n".join(body), text)
            write(site, me, html)

    # Private pages exist, so only robots.txt keeps a crawl from reporting what they link to.
    for k, url in enumerate(private_pages):
        write(site, url, '<html><body><a href="/missing/private%d.html">hidden</a></body></html>\n' % k)
    for k in range(IMAGE_COUNT):
        write(site, "/img/i%d.png" % k, PIXEL_PNG)
    write(site, "/css/site.css", "body { font-family: sans-serif; }\nli { margin: 2px; }\n")
    write(site, "/robots.txt", "User-agent: *\nDisallow: /private/\n")

    with open(os.path.join(out, "broken.csv"), "w") as f:
        f.write("url,status,target\n")
        for url in sorted(broken):
            status, target = broken[url]
            f.write("%s%s,%s,%s\n" % (base, url, status, base + target if target else ""))

    with open(os.path.join(out, "summary.txt"), "w") as f:
        # Distinct URLs a robots-obeying crawl records: the link targets, redirect ends it follows
        # and the pages themselves (all already targets).
        records = len(targets) + len(bad_redirects)
        f.write("pages %d\noccurrences %d\nrecords %d\nbroken %d\n" % (n, occurrences, records, len(broken)))

    write_nginx_conf(out, site, args.port, redirect_targets, bad_redirect_targets)
    print("sitegen: %d pages, %d link occurrences, %d distinct URLs, %d broken links in %s"
          % (n, occurrences, records, len(broken), out))


def write(root, path, content):
    full = os.path.join(root, path.lstrip("/"))
    os.makedirs(os.path.dirname(full), exist_ok=True)
    mode = "wb" if isinstance(content, bytes) else "w"
    with open(full, mode) as f:
        f.write(content)


def write_nginx_conf(out, site, port, redirects, bad_redirects):
    lines = []
    # A master started as root drops to an unprivileged user by default, which may not read a
    # site under root's home; keep the workers as the caller.
    if os.geteuid() == 0:
        lines.append("user root;")
    lines += [
        "worker_processes auto;",
        "pid %s/nginx.pid;" % out,
        "error_log %s/nginx-error.log warn;" % out,
        "events { worker_connections 4096; }",
        "http {",
        "    access_log off;",
        # Pages written in the same second with the same size would share an ETag, and one
        # spider skips a page whose ETag it has seen.
        "    etag off;",
        "    sendfile on;",
        "    tcp_nopush on;",
        "    keepalive_requests 100000;",
        "    client_body_temp_path %s/tmp/body;" % out,
        "    proxy_temp_path %s/tmp/proxy;" % out,
        "    fastcgi_temp_path %s/tmp/fastcgi;" % out,
        "    uwsgi_temp_path %s/tmp/uwsgi;" % out,
        "    scgi_temp_path %s/tmp/scgi;" % out,
        "    types { text/html html; text/css css; image/png png; text/plain txt; }",
        "    default_type application/octet-stream;",
        "    server {",
        "        listen 127.0.0.1:%d;" % port,
        "        root %s;" % site,
        "        index index.html;",
        # One link checker only lifts its per-host request limit for servers that name it.
        "        add_header LinkChecker bench always;",
        "        location ^~ /gone/ { return 410; }",
        "        location ^~ /err/ { return 500; }",
    ]
    for source in sorted(redirects):
        code = 301 if source.endswith(("0", "2", "4", "6", "8")) else 302
        lines.append("        location = %s { return %d %s; }" % (source, code, redirects[source]))
    for source in sorted(bad_redirects):
        lines.append("        location = %s { return 301 %s; }" % (source, bad_redirects[source]))
    lines += ["    }", "}", ""]
    os.makedirs(os.path.join(out, "tmp"), exist_ok=True)
    with open(os.path.join(out, "nginx.conf"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
