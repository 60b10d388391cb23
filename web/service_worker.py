#!/usr/bin/python3
"""Writes SITE/sw.js, the site's service worker, from its source (web/sw.js): every file
of the site folder but the worker itself, with the SHA-256 of its content, and the cache's
name made from them; the page itself ("index.html") also under the site's own address
("./"), at which the browser and the installed application open it.

Usage: service_worker.py SITE SOURCE
"""
import base64
import hashlib
import json
import os
import sys

WORKER_FILE = "sw.js"
CACHE_PREFIX = "puissance-"


def file_hashes(site):
    hashes = {}
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if path == WORKER_FILE:
                continue
            with open(os.path.join(folder, name), "rb") as file:
                hashes[path] = base64.b64encode(hashlib.sha256(file.read()).digest()).decode()
    if "index.html" in hashes:
        hashes["./"] = hashes["index.html"]
    return dict(sorted(hashes.items()))


def write(site, source):
    hashes = file_hashes(site)
    listing = "".join(f"{path} {digest}\n" for path, digest in hashes.items())
    cache = CACHE_PREFIX + hashlib.sha256(listing.encode()).hexdigest()[:16]
    with open(source, encoding="utf-8") as file:
        worker = file.read()
    for key, value in {"@CACHE@": cache, "@FILES@": json.dumps(hashes, indent=2)}.items():
        if worker.count(key) != 1:
            raise SystemExit(f"service_worker.py: expected {key} once in {source}")
        worker = worker.replace(key, value)
    with open(os.path.join(site, WORKER_FILE), "w", encoding="utf-8") as file:
        file.write(worker)
    return cache


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    print(write(sys.argv[1], sys.argv[2]))
