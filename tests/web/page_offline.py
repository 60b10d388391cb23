"""The site over HTTP, offline and its service worker, in each engine: the worked example
and the manifest over HTTP, the start with no network from the cache, and a new build
that replaces the cache (page_test.py runs them).
"""

import importlib.util
import json
import os
import shutil
import tempfile
import urllib.request

from page_session import behaviour, check_worked_example, expect, type_worked_example
from testing import TestFailure, Unsupported, wait_for

@behaviour(opened="site")
def WorkedExampleOverHttp(session):
    """The worked example on the site served over HTTP, and every request the page made
    went to the page's own origin (a picture written into the style sheet as a data:
    address is no request to anyone)."""
    type_worked_example(session)
    check_worked_example(session)
    foreign = [url for url in session.page.requests
               if not url.startswith(session.origin + "/") and not url.startswith("data:")]
    expect(foreign, [], "requests to another origin")


@behaviour(opened="site")
def ManifestOverHttp(session):
    """The site's page links a web app manifest that the browser reads without error,
    named, starting within the site, and whose icons the site serves with their types. (An
    engine with no reading of manifests for its automation has the manifest read as JSON
    from the address the page links.)"""
    page = session.page
    try:
        url, errors, data = page.manifest()
        expect(errors, [], "the browser's errors in the manifest")
    except Unsupported as reason:
        session.say(f"no manifest reader ({reason}): the linked manifest read as JSON")
        url = page.evaluate("document.querySelector('link[rel=manifest]').href")
        with urllib.request.urlopen(url, timeout=5) as reply:
            expect(reply.headers.get_content_type(), "application/manifest+json", "the manifest's type")
            data = json.loads(reply.read().decode("utf-8"))
    if not url.startswith(session.origin + "/"):
        raise TestFailure(f"the manifest's address is {url!r}")
    if not (data.get("name") or data.get("short_name")):
        raise TestFailure(f"the manifest names nothing: {data}")
    start = urllib.parse.urljoin(url, data.get("start_url", "."))
    if not start.startswith(session.origin + "/"):
        raise TestFailure(f"the manifest starts at {start}")
    icons = data.get("icons", [])
    if not icons:
        raise TestFailure("the manifest has no icon")
    for icon in icons:
        address = urllib.parse.urljoin(url, icon["src"])
        with urllib.request.urlopen(address, timeout=5) as reply:
            kind = reply.headers.get_content_type()
        if not address.startswith(session.origin + "/") or ("type" in icon and icon["type"] != kind):
            raise TestFailure(f"the icon {address} is served as {kind}, declared {icon.get('type')}")


# The service worker.

WEB_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "web")


def caches(page):
    return page.evaluate("caches.keys()", await_promise=True)


def controlled(session):
    """Waits until the service worker controls the page and has filled its cache; its
    name."""
    page = session.page
    wait_for(lambda: page.evaluate("navigator.serviceWorker.controller !== null"), 20,
             "a service worker to control the page")
    names = caches(page)
    if len(names) != 1:
        raise TestFailure(f"the caches are {names}, expected one")
    return names[0]


def offline(session):
    """The network switched off in the browser, and the site's server stopped (an engine
    that cannot switch its network off finds the server gone: no answer either way)."""
    try:
        session.page.go_offline()
    except Unsupported as reason:
        session.say(f"no network switch ({reason}): the site's server stopped alone")
    session.site.close()


@behaviour(opened="site")
def StartsOfflineOverHttp(session):
    """Served over HTTP the page can be installed (no installability error); once visited
    its service worker has kept exactly the site's own files, and with the network off
    the page opens again and computes the worked example."""
    page = session.page
    try:
        expect(page.installability_errors(), [], "the installability errors")
    except Unsupported as reason:
        session.say(f"no installability check ({reason})")
    name = controlled(session)
    kept = page.evaluate(f"caches.open({json.dumps(name)}).then(c => c.keys()).then(k => k.map(r => r.url).sort())",
                         await_promise=True)
    files = sorted(session.origin + "/" + path for path in os.listdir(session.site.folder) if path != "sw.js")
    expect(kept, sorted(files + [session.origin + "/"]), "the addresses kept")
    offline(session)
    page.open(session.origin + "/")
    type_worked_example(session)
    check_worked_example(session)


@behaviour(opened="site")
def NewBuildReplacesItsCache(session):
    """A new build of the site (one file changed) at the same address: at the next visit
    its service worker keeps the new files under a new cache and deletes the old one, and
    the page opens with no network from the new cache."""
    page = session.page
    first = controlled(session)
    build = tempfile.mkdtemp(prefix="puissance-site-")
    try:
        site = os.path.join(build, "site")
        shutil.copytree(session.site.folder, site)
        with open(os.path.join(site, "style.css"), "a", encoding="utf-8") as style:
            style.write("\n/* another build */\n")
        module_source = importlib.util.spec_from_file_location("service_worker", os.path.join(WEB_SOURCES, "service_worker.py"))
        service_worker = importlib.util.module_from_spec(module_source)
        module_source.loader.exec_module(service_worker)
        second = service_worker.write(site, os.path.join(WEB_SOURCES, "sw.js"))
        if second == first:
            raise TestFailure(f"the new build's cache has the old build's name {first}")
        session.site.folder = site
        page.open(session.origin + "/")
        wait_for(lambda: caches(page) == [second], 20, f"the cache {second} alone, in place of {first}")
        style = page.evaluate(f"caches.open({json.dumps(second)}).then(c => c.match('style.css'))"
                              ".then(r => r.text())", await_promise=True)
        if "another build" not in style:
            raise TestFailure("the new cache holds the old build's style.css")
        offline(session)
        page.open(session.origin + "/")
        type_worked_example(session)
        check_worked_example(session)
    finally:
        shutil.rmtree(build, ignore_errors=True)
