#!/usr/bin/env python3
"""Writes KstvPDFParser-links.pdf (run it in this folder): two pages of Helvetica text with link annotations.

Page 1: "Example site" (a web link whose rectangle is 4 points narrower than the words on the
left), "Read the docs" (a web link) and "Back to start" (a go-to link to page 2).
Page 2: "Example again" (a web link to the same target as the first).
"""
import sys

HELVETICA_WIDTHS = {  # advance widths per 1000 units, for the characters used below
    ' ': 278, 'E': 667, 'x': 500, 'a': 556, 'm': 833, 'p': 556, 'l': 222, 'e': 556, 's': 500,
    'i': 222, 't': 278, 'R': 722, 'd': 556, 'h': 556, 'o': 556, 'c': 500, 'B': 667, 'k': 500,
    'r': 333, 'g': 556, 'n': 556,
}


def width(text, size):
    return sum(HELVETICA_WIDTHS[c] for c in text) * size / 1000.0


def page(lines):
    """lines: (text, x, y, annotation) with annotation ('uri', target, left_inset) or ('goto', page)."""
    content = []
    annots = []
    for text, x, y, annot in lines:
        content.append("BT /F1 12 Tf %d %d Td (%s) Tj ET" % (x, y, text))
        w = width(text, 12)
        inset = annot[2] if annot[0] == 'uri' else 0
        rect = "[%.1f %.1f %.1f %.1f]" % (x + inset, y - 3, x + w, y + 10)
        if annot[0] == 'uri':
            action = "/A << /S /URI /URI (%s) >>" % annot[1]
        else:
            action = "/Dest [%s /XYZ 0 792 0]" % annot[1]
        annots.append("<< /Type /Annot /Subtype /Link %s /Rect %s /Border [0 0 0] >>" % (action, rect))
    return "\n".join(content), annots


def main(path):
    page1, annots1 = page([
        ("Example site", 72, 700, ('uri', "https://example.com/", 4.5)),
        ("Read the docs", 72, 650, ('uri', "https://example.com/docs/", 0)),
        ("Back to start", 72, 600, ('goto', "PAGE2")),
    ])
    page2, annots2 = page([
        ("Example again", 72, 700, ('uri', "https://example.com/", 0)),
    ])
    # Object numbers: 1 catalog, 2 pages, 3 font, 4/5 page 1 and content, 6/7 page 2 and content,
    # 8.. annotations.
    objects = {}
    annot_numbers1 = list(range(8, 8 + len(annots1)))
    annot_numbers2 = list(range(8 + len(annots1), 8 + len(annots1) + len(annots2)))
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>"
    objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    for number, content, annot_numbers in ((4, page1, annot_numbers1), (6, page2, annot_numbers2)):
        refs = " ".join("%d 0 R" % n for n in annot_numbers)
        objects[number] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                           "/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R /Annots [%s] >>"
                           % (number + 1, refs))
        objects[number + 1] = "<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)
    for n, annot in zip(annot_numbers1 + annot_numbers2, annots1 + annots2):
        objects[n] = annot.replace("PAGE2", "6 0 R")

    out = bytearray(b"%PDF-1.4\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        out += ("%d 0 obj\n%s\nendobj\n" % (n, objects[n])).encode("latin-1")
    xref = len(out)
    count = max(objects) + 1
    out += ("xref\n0 %d\n0000000000 65535 f \n" % count).encode()
    for n in range(1, count):
        out += ("%010d 00000 n \n" % offsets[n]).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)).encode()
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "KstvPDFParser-links.pdf")
