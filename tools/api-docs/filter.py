#!/usr/bin/env python3
"""Doxygen's input filter for the engine's headers: reads one header, writes it to standard output
with its plain comments turned into documentation comments, so the reference shows the comments
as they are written (a purpose line, ownership, what invalidates references, units) without a
second comment style in the code.

- The header's opening comment becomes the documentation of the class the header is named after
  (one header per concept), or of the file when there is no such class or it has its own comment.
- A comment on the lines just before a declaration documents that declaration; one followed by a
  blank line (a section note such as "// --- Entities ---") stays a plain comment.
- A comment after code on the same line documents that member, and comment lines right below it,
  at the same column, continue it.
- A comment before a function documents, too, the overloads of that function declared on the
  lines right below it (written as one group); a blank line, a comment or any other line ends it.
- Comments inside function bodies stay plain. Deleted functions are left out (they are no API).
Line numbers are kept, so doxygen's warnings point at the header's own lines.

Usage: filter.py <header>   (doxygen's INPUT_FILTER)
"""
import os
import re
import sys

COMMENT = re.compile(r"^(\s*)//(?!/)(.*)$")
# A declaration of a function (or constructor) on one line: a name followed by its parameters.
FUNCTION = re.compile(r"^(template\s*<.*>\s*)?[\w:<>,~&*\s\[\]]*?\b(?P<name>[\w~]+)\s*\(")
DELETED = re.compile(r"=\s*delete\s*;\s*(//.*)?$")


def code_and_comment(line):
    """Splits a line into its code and a trailing // comment outside string and character literals."""
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i):
            return line[:i], line[i + 2:]
        elif line.startswith("/*", i):
            return line, None
        i += 1
    return line, None


def escape(text):
    """Comment text as doxygen shows it literally: XML-like element names, backslashes and @."""
    return (text.replace("\\", "\\\\").replace("@", "\\@").replace("<", "\\<").replace(">", "\\>")
            .replace("#", "\\#").replace("%", "\\%"))


def braces(code):
    code = re.sub(r'"(\\.|[^"\\])*"', '""', code)
    code = re.sub(r"'(\\.|[^'\\])*'", "''", code)
    return code.count("{"), code.count("}")


def main_class_of(lines, name):
    """The qualified name of the class or struct the header is named after, when it has no comment
    of its own (the header's opening comment then describes it); else None."""
    namespace = None
    for k, line in enumerate(lines):
        m = re.match(r"^namespace\s+([\w:]+)\s*\{", line)
        if m:
            namespace = m.group(1)  # the last one opened before the class
        if re.match(rf"^(class|struct)\s+{re.escape(name)}\b[^;]*$", line):
            if k > 0 and COMMENT.match(lines[k - 1].rstrip("\n")):
                return None
            return f"{namespace}::{name}" if namespace else name
    return None


def filter_lines(lines, name=""):
    out = []
    main_class = main_class_of(lines, name)
    # One entry per open brace: True when it opens a function body (or an initialiser list).
    scopes = []
    pending_scope_line = ""  # the code since the last ';', '{' or '}' (a declaration's head)
    opening_done = False
    trailing_column = None  # column of the last line's trailing comment
    owed_line = False  # the "@file" line added one: the next blank line after #pragma once goes
    group_doc = None  # a group comment's text while the functions below it are documented by it
    group_started = False  # the group's first function has been seen
    group_name = None  # the name of the group's function
    n = len(lines)
    i = 0
    while i < n:
        line = lines[i].rstrip("\n")
        in_body = any(scopes)
        match = COMMENT.match(line)
        if match and not in_body:
            indent, text = match.groups()
            if not opening_done and not any(l.strip() for l in out):
                # The header's opening block, up to its first non-comment line: the file's
                # documentation, or, in a header of one concept, its class's (named like the file).
                # The added line is given back below: the blank line after "#pragma once".
                out.append(f"/** @file */ /** @class {main_class}" if main_class else "/// @file")
                while i < n and COMMENT.match(lines[i].rstrip("\n")):
                    text = escape(COMMENT.match(lines[i].rstrip("\n")).group(2).strip())
                    out.append((" * " if main_class else "/// ") + text)
                    i += 1
                if main_class:
                    out[-1] += " */"
                owed_line = True
                opening_done = True
                trailing_column = None
                continue
            if trailing_column is not None and len(indent) == trailing_column:
                out.append(indent + "///<" + escape(text))
                i += 1
                continue
            # A block of comment lines: documentation when code follows at once.
            j = i
            while j < n and COMMENT.match(lines[j].rstrip("\n")):
                j += 1
            follows_code = j < n and lines[j].strip() != "" and not lines[j].lstrip().startswith("#")
            block = []
            for k in range(i, j):
                ind, txt = COMMENT.match(lines[k].rstrip("\n")).groups()
                block.append(txt.strip())
                out.append(ind + ("///" + escape(txt) if follows_code else "//" + txt))
            group_doc = escape(" ".join(block)) if follows_code else None
            group_started = False
            i = j
            trailing_column = None
            continue
        opening_done = opening_done or bool(line.strip())
        if owed_line and not line.strip() and out and out[-1].startswith("#pragma once"):
            owed_line = False
            i += 1
            continue
        code, comment = code_and_comment(line)
        if not in_body and DELETED.search(line):
            out.append("")
            trailing_column = None
            i += 1
            continue
        if comment is not None and not in_body and code.strip() and not code.strip().startswith(("#", "}")):
            trailing_column = len(code)
            line = code + "///<" + escape(comment)
            group_doc = None
        else:
            trailing_column = None
            if group_doc is not None and not in_body:
                text = code.strip()
                function = FUNCTION.match(text)
                name = function.group("name") if function else None
                if not text or (not group_started and not function):
                    group_doc = None
                elif group_started and function and name != group_name:
                    group_doc = None
                elif group_started and function and text.endswith((";", "}")) and braces(text)[0] == braces(text)[1]:
                    line = code.rstrip() + " ///< " + group_doc
                elif group_started and not function and not text.startswith("template"):
                    group_doc = None
                if function and not group_started:
                    group_name = name
                group_started = group_started or function is not None
        # Track braces: a '{' opens a function body when the code before it closes a parameter
        # list (or a lambda's, or an initialiser list); otherwise a namespace, class or enum.
        stripped = re.sub(r'"(\\.|[^"\\])*"', '""', code)
        for c in stripped:
            if c == "{":
                head = pending_scope_line.strip()
                is_scope = (re.search(r"\b(namespace|class|struct|union|enum)\b", head) is not None
                            and ")" not in head.split("{")[-1].split(":")[0]) or head.endswith("=") \
                    or head.endswith("extern \"C\"")
                scopes.append(not is_scope or any(scopes))
                pending_scope_line = ""
            elif c == "}":
                if scopes:
                    scopes.pop()
                pending_scope_line = ""
            elif c == ";":
                pending_scope_line = ""
            else:
                pending_scope_line += c
        pending_scope_line += " "
        out.append(line)
        i += 1
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        lines = source.readlines()
    name = os.path.splitext(os.path.basename(sys.argv[1]))[0]
    sys.stdout.write("\n".join(filter_lines(lines, name)) + "\n")


if __name__ == "__main__":
    main()
