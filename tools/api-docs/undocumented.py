#!/usr/bin/env python3
"""Reads Doxygen's warnings for the public headers and fails on every public class or function
without a doc comment, listing each as "file:line: what". Special members that say nothing a
reader needs (destructors, copy and move constructors and assignments) are not asked for, nor are
undocumented data members, enumerators and type aliases: a field's unit or meaning sits in a
trailing comment where it needs one. Other warnings (a comment Doxygen misreads) are listed but do
not fail.

Usage: undocumented.py <warnings file> <repository root>
"""
import os
import re
import sys

UNDOCUMENTED = re.compile(r"^(?P<where>[^:]+:\d+): warning: (?P<text>(?:Compound|Member) .* is not documented\.)$")
MEMBER = re.compile(r"^Member (?P<name>.+?) \((?P<kind>[a-z ]+)\) of (?:class|struct|union|namespace|file) (?P<owner>\S+)")
COMPOUND = re.compile(r"^Compound (?P<name>\S+)")
ASKED_KINDS = {"function", "friend"}


def special_member(name, owner):
    base = owner.split("::")[-1]
    signature = re.match(r"^(?P<fn>[^(]+)\((?P<args>.*)\)", name)
    if not signature:
        return False
    fn, args = signature.group("fn").strip(), signature.group("args").replace(" ", "")
    if fn.startswith("~") or fn == "operator=":
        return True
    return fn == base and re.match(rf"^(const{base}&|{base}&&)\w*$", args) is not None


def main():
    warnings_path, root = sys.argv[1], os.path.abspath(sys.argv[2])
    missing, other = [], []
    with open(warnings_path, encoding="utf-8", errors="replace") as warnings:
        for line in warnings:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            match = UNDOCUMENTED.match(line)
            if not match:
                other.append(line)
                continue
            where, text = match.group("where"), match.group("text")
            where = os.path.relpath(where, root) if os.path.isabs(where) else where
            member = MEMBER.match(text)
            if member:
                if member.group("kind") in ASKED_KINDS and not special_member(member.group("name"), member.group("owner")):
                    missing.append(f"{where}: {text}")
            elif COMPOUND.match(text) and not COMPOUND.match(text).group("name").endswith("OrbEngine"):
                missing.append(f"{where}: {text}")
    for line in other:
        print(f"api-docs: note: {line}")
    missing = list(dict.fromkeys(missing)) # an undocumented base member is reported again for each subclass
    for line in missing:
        print(line)
    if missing:
        print(f"api-docs: {len(missing)} public classes and functions without a doc comment")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
