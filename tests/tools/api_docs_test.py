#!/usr/bin/env python3
"""The API reference's two helpers (tools/api-docs): the filter that reads the headers' plain
comments as documentation, and the check that fails on undocumented public classes and functions.
Usage: api_docs_test.py <repository root>"""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else "."
sys.path.insert(0, os.path.join(ROOT, "tools", "api-docs"))
import filter as docfilter  # noqa: E402

HEADER = """\
// A widget: what it is for, what it owns.
#pragma once

#include <string>

namespace OrbEngine {

// --- Section note, followed by a blank line ---

class Widget {
public:
    Widget(const Widget&) = delete;
    // Makes one of a size, pixels.
    void make(int size);
    void make(int width, int height);
    int other();
    int count = 0; // widgets made
                   // and kept
    int inline_() {
        // a comment in a body
        return 1; // trailing in a body
    }
    std::string url = "http://x"; // a // in a string
};

} // namespace OrbEngine
"""


class Filter(unittest.TestCase):
    def setUp(self):
        self.out = docfilter.filter_lines(HEADER.splitlines(True), "Widget")

    def line(self, text):
        return next(l for l in self.out if text in l)

    def test_keeps_line_numbers(self):
        self.assertEqual(len(self.out), len(HEADER.splitlines()))
        self.assertEqual(self.out.index(self.line("class Widget")), HEADER.splitlines().index("class Widget {"))

    def test_opening_comment_documents_the_class_named_like_the_file(self):
        self.assertEqual(self.out[0], "/** @file */ /** @class OrbEngine::Widget")
        self.assertEqual(self.out[1], " * A widget: what it is for, what it owns. */")

    def test_comments_before_declarations_and_overload_groups(self):
        self.assertEqual(self.line("Makes one").strip(), "/// Makes one of a size, pixels.")
        self.assertTrue(self.line("int width, int height").endswith("///< Makes one of a size, pixels."))
        self.assertNotIn("///", self.line("int other();"), "another name ends the group")

    def test_trailing_comments_and_their_continuations(self):
        self.assertTrue(self.line("int count").endswith("///< widgets made"))
        self.assertEqual(self.line("and kept").strip(), "///< and kept")
        self.assertTrue(self.line("std::string url").endswith('"http://x"; ///< a // in a string'))

    def test_left_alone(self):
        self.assertEqual(self.line("Section note").strip(), "// --- Section note, followed by a blank line ---")
        self.assertEqual(self.line("a comment in a body").strip(), "// a comment in a body")
        self.assertTrue(self.line("return 1;").endswith("// trailing in a body"))
        self.assertNotIn("///", self.line("return 1;"))
        self.assertEqual(self.line("} // namespace").strip(), "} // namespace OrbEngine")
        self.assertFalse(any("= delete" in l for l in self.out), "deleted functions are no API")


WARNINGS = """\
{root}/engine/a/A.h:10: warning: Compound OrbEngine::A is not documented.
{root}/engine/a/A.h:12: warning: Member run(int x) (function) of class OrbEngine::A is not documented.
{root}/engine/a/A.h:12: warning: Member run(int x) (function) of class OrbEngine::A is not documented.
{root}/engine/a/A.h:13: warning: Member ~A() (function) of class OrbEngine::A is not documented.
{root}/engine/a/A.h:14: warning: Member A(A &&other) noexcept (function) of class OrbEngine::A is not documented.
{root}/engine/a/A.h:15: warning: Member operator=(const A &) (function) of class OrbEngine::A is not documented.
{root}/engine/a/A.h:16: warning: Member size (variable) of class OrbEngine::A is not documented.
{root}/engine/a/A.h:17: warning: Member free() (function) of namespace OrbEngine is not documented.
{root}/engine/a/A.h:18: warning: Member Kind (enumeration) of namespace OrbEngine is not documented.
"""


class Check(unittest.TestCase):
    def run_check(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as warnings:
            warnings.write(text.format(root="/repo"))
        try:
            return subprocess.run([sys.executable, os.path.join(ROOT, "tools", "api-docs", "undocumented.py"),
                                   warnings.name, "/repo"], capture_output=True, text=True)
        finally:
            os.unlink(warnings.name)

    def test_fails_on_classes_and_functions_only(self):
        run = self.run_check(WARNINGS)
        self.assertEqual(run.returncode, 1)
        listed = [l for l in run.stdout.splitlines() if not l.startswith("api-docs:")]
        self.assertEqual(listed, [
            "engine/a/A.h:10: Compound OrbEngine::A is not documented.",
            "engine/a/A.h:12: Member run(int x) (function) of class OrbEngine::A is not documented.",
            "engine/a/A.h:17: Member free() (function) of namespace OrbEngine is not documented.",
        ])

    def test_passes_without_such_warnings(self):
        run = self.run_check("{root}/engine/a/A.h:16: warning: Member size (variable) of class OrbEngine::A is not documented.\n")
        self.assertEqual(run.returncode, 0, run.stdout)


if __name__ == "__main__":
    unittest.main()
