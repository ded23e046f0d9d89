"""Every test of the build carries exactly one label of its kind (quick,
display, package, slow; tests/CMakeLists.txt says which is which), so that
`ctest -L quick` and the others between them run every test once.

    python3 check_labels.py CTEST BUILD
"""
import json
import subprocess
import sys

KINDS = {"quick", "display", "package", "slow"}

ctest, build = sys.argv[1], sys.argv[2]
listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                         capture_output=True, text=True, check=True).stdout
wrong = []
for test in json.loads(listing)["tests"]:
    labels = []
    for prop in test.get("properties", []):
        if prop["name"] == "LABELS":
            labels = prop["value"]
    if len(KINDS.intersection(labels)) != 1:
        wrong.append(f"  {test['name']}: labels {labels}")
if wrong:
    print("tests without exactly one of the labels " + ", ".join(sorted(KINDS)) + ":")
    print("\n".join(wrong))
    sys.exit(1)
