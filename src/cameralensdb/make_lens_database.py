#!/usr/bin/env python3
"""Writes the program's camera database ("lens.xml") from the lensfun camera and lens data.

    make_lens_database.py --out lens.xml DATA_FOLDER

DATA_FOLDER holds lensfun's XML files (Debian: /usr/share/lensfun/version_1, package
liblensfun-data-v1). Every camera gives one entry: its Exif maker and model (the texts without a
language, which lensfun keeps as the camera writes them) and its crop factor. A camera that
lensfun lists once per aspect ratio keeps the smallest crop factor, that of the whole sensor. A
fixed-lens camera (lensfun names such mounts with a lower-case first letter) also gets the
"ptlens" distortion entries of its lens, taken from the lens calibrated at that crop factor when
there is one, else from the first lens of the mount.

The data is lensfun's, under the Creative Commons Attribution-Share Alike 3.0 licence; the file
written says so and is under the same licence.
"""

import argparse
import glob
import os
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

HEADER = """<?xml version="1.0" encoding="UTF-8"?>
<!--
  Camera database of Tavelle Velquin, made by the build from the lensfun database
  (https://lensfun.github.io; Debian package liblensfun-data-v1, {source}).
  The lensfun data is licensed under the Creative Commons Attribution-Share Alike 3.0 licence
  (https://creativecommons.org/licenses/by-sa/3.0/); this file is derived from it and is
  licensed under the same terms.
-->
"""


def plain_text(element, tag):
    """The text of the first child `tag` without a language attribute (None when absent)."""
    for child in element.findall(tag):
        if "lang" not in child.attrib:
            return (child.text or "").strip()
    return None


def number(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return value if value > 0 else None


def fmt(value):
    return ("%.6f" % value).rstrip("0").rstrip(".")


def read(folder):
    files = sorted(glob.glob(os.path.join(folder, "*.xml")))
    if not files:
        raise SystemExit("make_lens_database: no lensfun XML files in %s" % folder)
    cameras, lenses = [], []
    for path in files:
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError as e:
            raise SystemExit("make_lens_database: %s: %s" % (path, e))
        for camera in root.findall("camera"):
            maker = plain_text(camera, "maker")
            model = plain_text(camera, "model")
            crop = number(camera.findtext("cropfactor"))
            if not maker or not model or crop is None:
                continue
            cameras.append({"maker": maker, "model": model, "crop": crop,
                            "mount": plain_text(camera, "mount") or ""})
        for lens in root.findall("lens"):
            mounts = [(m.text or "").strip() for m in lens.findall("mount")]
            distortions = []
            for d in lens.findall("calibration/distortion"):
                if d.get("model") != "ptlens":
                    continue
                focal = number(d.get("focal"))
                if focal is None:
                    continue
                coefficients = []
                for name in ("a", "b", "c"):
                    try:
                        coefficients.append(float(d.get(name, "0")))
                    except ValueError:
                        coefficients = None
                        break
                if coefficients is not None:
                    distortions.append((focal, coefficients))
            lenses.append({"mounts": mounts, "crop": number(lens.findtext("cropfactor")),
                           "distortions": distortions})
    return cameras, lenses


def fixed_mount(name):
    return bool(name) and name[0].islower()


def distortions_for(camera, lenses):
    if not fixed_mount(camera["mount"]):
        return []
    candidates = [l for l in lenses if camera["mount"] in l["mounts"] and l["distortions"]]
    if not candidates:
        return []
    same_crop = [l for l in candidates
                 if l["crop"] is not None and abs(l["crop"] - camera["crop"]) < 0.01]
    chosen = (same_crop or candidates)[0]
    by_focal = {}
    for focal, coefficients in chosen["distortions"]:
        by_focal.setdefault(fmt(focal), coefficients)  # the first entry of a focal length
    return sorted(by_focal.items(), key=lambda item: float(item[0]))


def build(cameras, lenses):
    """One entry per camera (maker and model compared as the lookup does: trimmed, any case)."""
    chosen = {}
    order = []
    for camera in cameras:
        key = (camera["maker"].upper(), camera["model"].upper())
        if key not in chosen:
            order.append(key)
            chosen[key] = camera
        elif camera["crop"] < chosen[key]["crop"]:
            chosen[key] = camera
    return [(chosen[key], distortions_for(chosen[key], lenses)) for key in order]


def write(entries, out, source):
    lines = [HEADER.format(source=source), "<lensdatabase>\n", "  <cameras>\n"]
    for camera, distortions in entries:
        lines.append('    <camera cropfactor="%s">\n' % fmt(camera["crop"]))
        lines.append("      <exif make=%s model=%s/>\n"
                     % (quoteattr(camera["maker"]), quoteattr(camera["model"])))
        if distortions:
            lines.append("      <calibration>\n")
            for focal, (a, b, c) in distortions:
                lines.append('        <distortion focal="%s" a="%s" b="%s" c="%s"/>\n'
                             % (focal, fmt_signed(a), fmt_signed(b), fmt_signed(c)))
            lines.append("      </calibration>\n")
        lines.append("    </camera>\n")
    lines += ["  </cameras>\n", "</lensdatabase>\n"]
    temporary = out + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.writelines(lines)
    os.replace(temporary, out)


def fmt_signed(value):
    text = ("%.6f" % value).rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def source_of(folder):
    stamp = os.path.join(folder, "timestamp.txt")
    try:
        with open(stamp, encoding="utf-8") as f:
            return "data timestamp %s" % f.read().strip()
    except OSError:
        return "data folder %s" % os.path.basename(os.path.normpath(folder))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("folder")
    args = parser.parse_args()
    cameras, lenses = read(args.folder)
    entries = build(cameras, lenses)
    if not entries:
        raise SystemExit("make_lens_database: no camera with a crop factor in %s" % args.folder)
    write(entries, args.out, source_of(args.folder))
    calibrated = sum(1 for _, d in entries if d)
    print("make_lens_database: %d cameras, %d with distortion entries" % (len(entries), calibrated))
    return 0


if __name__ == "__main__":
    sys.exit(main())
