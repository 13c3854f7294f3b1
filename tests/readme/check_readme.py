"""Checks of a generated help page (readme.en.htm, readme.ru.htm).

    check_readme.py layout PAGE LAYOUT_ROWS_PROGRAM
        the layout table holds exactly the rows of both character tables, each
        with its character, code point and Unicode name (the names are checked
        against Python's own Unicode database, not the names file the generator reads)
    check_readme.py html PAGE
        well-formed, self-contained HTML5: UTF-8, every element closed in
        order, void elements never closed, unique ids, links only to ids of
        the page, pictures only as data: URIs, nothing fetched from elsewhere
"""

import base64
import struct
import subprocess
import sys
import unicodedata
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
KNOWN = VOID | {
    "html", "head", "title", "style", "body", "main", "nav", "section", "header", "footer", "h1", "h2", "h3",
    "h4", "p", "ul", "ol", "li", "a", "em", "strong", "code", "pre", "kbd", "span", "div", "figure",
    "figcaption", "table", "thead", "tbody", "tr", "th", "td", "dl", "dt", "dd"}
# Elements that would fetch something, or run something.
FORBIDDEN = {"script", "iframe", "object", "embed", "link", "base", "source", "audio", "video"}


class Failure(Exception):
    pass


class StrictParser(HTMLParser):
    """Records the element tree's faults and the layout table's cell texts."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.faults = []
        self.ids = set()
        self.links = []
        self.images = []
        self.charset = None
        self.title = ""
        self.in_layout_body = False
        self.rows = []
        self.cell = None
        self.doctype = None
        self.before_doctype = False

    def fault(self, text):
        line, column = self.getpos()
        self.faults.append(f"line {line}, column {column + 1}: {text}")

    def handle_decl(self, decl):
        if self.stack or self.doctype is not None:
            self.fault(f"declaration <!{decl}> out of place")
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        if self.doctype is None and not self.before_doctype:
            self.before_doctype = True
            self.fault("an element before <!DOCTYPE html>")
        if tag not in KNOWN:
            self.fault(f"unknown element <{tag}>")
        if tag in FORBIDDEN:
            self.fault(f"<{tag}> would load or run something")
        attributes = dict(attrs)
        if len(attributes) != len(attrs):
            self.fault(f"<{tag}> repeats an attribute")
        if "id" in attributes:
            if attributes["id"] in self.ids:
                self.fault(f"the id {attributes['id']!r} is used twice")
            self.ids.add(attributes["id"])
        for name, value in attrs:
            if name.startswith("on") or (name == "style" and "url(" in (value or "")):
                self.fault(f"<{tag} {name}> is not allowed")
        if tag == "a":
            self.links.append((self.getpos(), attributes.get("href")))
        if tag == "img":
            self.images.append((self.getpos(), attributes))
        if tag == "meta" and "charset" in attributes:
            self.charset = attributes["charset"]
        if tag == "tbody" and self.stack and self.stack[-1] == ("table", "layout"):
            self.in_layout_body = True
        if self.in_layout_body and tag == "tr":
            self.rows.append([])
        if self.in_layout_body and tag in ("td", "th"):
            self.cell = ""
        if tag not in VOID:
            self.stack.append((tag, attributes.get("id")))

    def handle_startendtag(self, tag, attrs):
        if tag not in VOID:
            self.fault(f"<{tag}/> closes an element that must have an end tag")
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        if tag in VOID:
            self.fault(f"</{tag}> ends a void element")
            return
        if not self.stack:
            self.fault(f"</{tag}> with no element open")
            return
        open_tag, _ = self.stack.pop()
        if open_tag != tag:
            self.fault(f"</{tag}> ends <{open_tag}>")
        if tag == "tbody" and self.in_layout_body:
            self.in_layout_body = False
        if self.in_layout_body and tag in ("td", "th"):
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.stack and self.stack[-1][0] == "title":
            self.title += data
        elif data.strip() and not self.stack:
            self.fault(f"text outside the document element: {data.strip()[:20]!r}")
        if self.stack and self.stack[-1][0] == "style" and ("url(" in data or "@import" in data):
            self.fault("the style sheet loads something")


def parse(path):
    try:
        raw = open(path, "rb").read()
    except OSError as error:
        raise Failure(f"cannot read the page: {error}") from None
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        raise Failure(f"{path} is not UTF-8: {error}") from None
    parser = StrictParser()
    parser.feed(text)
    parser.close()
    return parser


def check_html(path):
    page = parse(path)
    faults = list(page.faults)
    if (page.doctype or "").lower() != "doctype html":
        faults.append(f"the page does not begin with <!DOCTYPE html> but {page.doctype!r}")
    if page.stack:
        faults.append("unclosed at the end: " + ", ".join(f"<{tag}>" for tag, _ in page.stack))
    if (page.charset or "").lower() != "utf-8":
        faults.append(f"no <meta charset=\"utf-8\"> (found {page.charset!r})")
    if not page.title.strip():
        faults.append("no title")
    for (line, _), href in page.links:
        if not href or not href.startswith("#") or href[1:] not in page.ids:
            faults.append(f"line {line}: the link {href!r} leads to no id of the page")
    if not page.images:
        faults.append("no picture")
    for (line, _), attributes in page.images:
        faults += [f"line {line}: {fault}" for fault in image_faults(attributes)]
    if faults:
        raise Failure("\n".join(faults))


def image_faults(attributes):
    src = attributes.get("src", "")
    prefix = "data:image/png;base64,"
    if not src.startswith(prefix):
        return [f"the picture is not an inline PNG: {src[:40]!r}"]
    if not attributes.get("alt"):
        return ["the picture has no alt text"]
    try:
        png = base64.b64decode(src[len(prefix):], validate=True)
    except ValueError as error:
        return [f"the picture's base64 is broken: {error}"]
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        return ["the picture's data is no PNG"]
    width, height = struct.unpack(">II", png[16:24])
    if (str(width), str(height)) != (attributes.get("width"), attributes.get("height")):
        return [f"the picture is {width} x {height}, the page says "
                f"{attributes.get('width')} x {attributes.get('height')}"]
    return []


def expected_layout(program):
    """{key label: {"plain"/"shift": (character, code point, name)}} from the tables."""
    out = subprocess.run([program], capture_output=True, text=True, check=True).stdout
    layout = {}
    for line in out.splitlines():
        table, key, code = line.split()
        key = chr(int(key, 16))
        character = chr(int(code, 16))
        label = "Space" if key == " " else key
        named = (character, f"U+{ord(character):04X}", unicodedata.name(character))
        layout.setdefault(label, {})[table] = named
    if not layout:
        raise Failure(f"{program} printed no rows")
    return layout


def shown_character(cell):
    """The character a cell shows: a combining accent stands on a dotted circle."""
    return cell[1:] if len(cell) == 2 and cell[0] == "\u25cc" and unicodedata.combining(cell[1]) else cell


def check_layout(path, program):
    expected = expected_layout(program)
    page = parse(path)
    found = {}
    faults = []
    for row in page.rows:
        if len(row) != 7:
            faults.append(f"a row of {len(row)} cells, not 7: {row!r}")
            continue
        key = row[0].strip()
        if key in found:
            faults.append(f"the key {key!r} has two rows")
        found[key] = {}
        for table, cells in (("plain", row[1:4]), ("shift", row[4:7])):
            if any(cell.strip() for cell in cells):
                found[key][table] = (shown_character(cells[0]), cells[1].strip(), cells[2].strip())
    for key in sorted(set(expected) | set(found)):
        for table in ("plain", "shift"):
            want = expected.get(key, {}).get(table)
            have = found.get(key, {}).get(table)
            if want != have:
                faults.append(f"key {key!r} {table}: the tables give {want!r}, the page shows {have!r}")
    if faults:
        raise Failure("\n".join(faults))
    print(f"{sum(len(v) for v in expected.values())} characters of {len(expected)} keys, all in the page")


def main():
    try:
        if sys.argv[1] == "layout":
            check_layout(sys.argv[2], sys.argv[3])
        elif sys.argv[1] == "html":
            check_html(sys.argv[2])
        else:
            raise Failure(f"unknown check {sys.argv[1]!r}")
    except Failure as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
    print("PASSED")


if __name__ == "__main__":
    main()
