#!/usr/bin/env python3
"""Post-build step of the LV2 target: corrects the Turtle files that JUCE's
LV2 wrapper writes into the bundle, so that lv2_validate accepts them. The
wrapper's text is fixed in its source and has no options for these points.

- doap:maintainer and doap:release describe a doap:Project, not a plug-in:
  they move to a project resource that the plug-in names with lv2:project.
  Empty foaf:homepage and foaf:mbox values are dropped.
- ui:noUserResize is a feature, not extension data; opts:interface is
  extension data, not a feature.
- The "Program" property that the presets store gets a definition and a
  label (in dsp.ttl, beside the plug-in's other properties).

Usage: fix_lv2_bundle.py BUNDLE_DIR PLUGIN_URI
Running it again on corrected files changes nothing.
"""

import pathlib
import re
import sys


def fail(message):
    sys.exit(f"fix_lv2_bundle: {message}")


def remove_list_item(text, predicate, item):
    """Removes `item` from the object list of `predicate` (one item a line,
    as the wrapper writes them), keeping the list's punctuation right."""
    lines = text.split("\n")
    out = []
    in_list = False
    for line in lines:
        stripped = line.strip()
        if stripped == predicate:
            in_list = True
            out.append(line)
            continue
        if in_list:
            if stripped.rstrip(" ,;.") == item:
                ending = stripped[-1]
                if ending in ";." and out and out[-1].rstrip().endswith(","):
                    # The last item goes: the one before it ends the list.
                    out[-1] = out[-1].rstrip()[:-1].rstrip() + " " + ending
                in_list = ending == ","
                continue
            if not stripped.endswith(","):
                in_list = False
        out.append(line)
    return "\n".join(out)


def fix_dsp(text, uri):
    project = f"{uri}#project"
    if f"\n<{project}>\n\ta doap:Project ;\n" in text:
        return text
    blocks = {}

    def take(match):
        blocks[match.group(1)] = match.group(0)
        return ""

    text = re.sub(r"\t(doap:maintainer|doap:release) \[\n(?:\t\t[^\n]*\n)*?\t\] ;\n", take, text)

    if not blocks:
        fail("dsp.ttl: no doap:maintainer or doap:release to move")

    # The plug-in names its project where the maintainer was.
    subject = f"<{uri}>\n"
    at = text.find(subject)
    if at < 0:
        fail("dsp.ttl: plug-in subject not found")
    version_line = re.search(r"\tlv2:microVersion [0-9]+ ;\n", text[at:])
    if not version_line:
        fail("dsp.ttl: lv2:microVersion not found")
    insert_at = at + version_line.end()
    text = text[:insert_at] + f"\tlv2:project <{project}> ;\n" + text[insert_at:]

    name = re.search(r'\tdoap:name ("[^"\n]*") ;\n', text[at:])
    project_text = f"\n<{project}>\n\ta doap:Project ;\n"
    if name:
        project_text += f"\tdoap:name {name.group(1)} ;\n"
    for key in ("doap:maintainer", "doap:release"):
        if key in blocks:
            block = blocks[key]
            # An empty IRI would name this very file.
            block = re.sub(r"\t\tfoaf:(homepage|mbox) <> ;\n", "", block)
            project_text += block
    project_text = project_text.rstrip().rstrip(";").rstrip() + " .\n"
    return text.rstrip("\n") + "\n" + project_text


def fix_ui(text):
    text = remove_list_item(text, "lv2:extensionData", "ui:noUserResize")
    text = remove_list_item(text, "lv2:optionalFeature", "opts:interface")
    return text


def define_program(text, uri):
    """The wrapper stores the current program under this property in its
    presets (manifest.ttl) but declares it nowhere."""
    program = f"<{uri}:Program>"
    if f"\n{program}\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property>" in text:
        return text
    definition = (
        f"\n{program}\n"
        "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
        '\t<http://www.w3.org/2000/01/rdf-schema#label> "Program" ;\n'
        '\t<http://www.w3.org/2000/01/rdf-schema#comment> "The index of the program a preset selects." ;\n'
        "\t<http://www.w3.org/2000/01/rdf-schema#range> <http://www.w3.org/2001/XMLSchema#int> .\n")
    return text.rstrip("\n") + "\n" + definition


def main():
    if len(sys.argv) != 3:
        fail("usage: fix_lv2_bundle.py BUNDLE_DIR PLUGIN_URI")
    bundle = pathlib.Path(sys.argv[1])
    uri = sys.argv[2]

    fixes = {"dsp.ttl": lambda t: define_program(fix_dsp(t, uri), uri),
             "ui.ttl": fix_ui}

    for name, fix in fixes.items():
        path = bundle / name
        if not path.exists():
            if name == "dsp.ttl":
                fail(f"{path} missing")
            continue
        old = path.read_text(encoding="utf-8")
        new = fix(old)
        if new != old:
            path.write_text(new, encoding="utf-8")


if __name__ == "__main__":
    main()
