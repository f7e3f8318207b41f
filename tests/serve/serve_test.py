#!/usr/bin/env python3
"""`transit serve` end to end: the real binary on a free loopback port.

    serve_test.py TRANSIT CASE

Each CASE starts its own server (`--listen 127.0.0.1:0`), reads the URL it
prints, and stops it with SIGTERM, expecting exit status 0; the cases of
OWN_SERVERS start theirs with their own options and signals. Every answer from
/api/ is checked against the API's OpenAPI document (src/serve/web/openapi.json)
with python3-jsonschema, skipped with a note where it is not installed.
"""
import gzip
import json
import os
import re
import resource
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

try:
    import jsonschema
except ImportError:
    jsonschema = None

TRANSIT = sys.argv[1]
DOCUMENT_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "serve", "web",
                             "openapi.json")
with open(DOCUMENT_FILE, "rb") as f:
    DOCUMENT_BYTES = f.read()
DOCUMENT = json.loads(DOCUMENT_BYTES)

# What the API document describes and today's server does not do yet (the
# rework of the API brings it). Each is still checked: while it fails it is
# reported as pending and does not fail the case; once it holds, the case
# fails until its entry is taken out of here.
PENDING = {
}
pending_results = {}


def expect(key, holds, message):
    """check(), or for a PENDING key its result kept for pending_report()."""
    if key in PENDING:
        pending_results.setdefault(key, []).append("" if holds else message)
    else:
        check(holds, message)


def pending_report():
    """The pending expectations met by this case: each one that failed is
    named; one that held every time fails the case."""
    for key, results in pending_results.items():
        failures = [r for r in results if r]
        check(failures, f"{key!r} holds now ({PENDING[key]}): take it out of PENDING in {__file__}")
        print(f"PENDING {key}: {PENDING[key]}; now: {failures[0][:300]}")


def schema_validator(schema):
    # The schema's $refs ("#/components/...") resolve against the document's
    # components put beside it at the root.
    return jsonschema.Draft202012Validator({**schema, "components": DOCUMENT["components"]})


def response_problem(route, status, headers, body):
    """What is wrong with an answer from /api/ by the API document, or ""."""
    operation = DOCUMENT["paths"].get(route, {}).get("get")
    if operation is None:
        # A path of no operation: refused, in the error form.
        if status not in (400, 404):
            return f"status {status} for a path the document lacks"
        schema = {"$ref": "#/components/schemas/Error"}
    else:
        answer = operation["responses"].get(str(status))
        if answer is None:
            return f"status {status} is not among the path's ({', '.join(operation['responses'])})"
        if "$ref" in answer:
            answer = DOCUMENT["components"]["responses"][answer["$ref"].rsplit("/", 1)[1]]
        content = answer.get("content")
        if content is None:
            return "" if body == b"" else f"a body for status {status}, which has none"
        media = headers.get("Content-Type", "").split(";")[0].strip()
        if media not in content:
            return f"Content-Type {media!r} for status {status}, not one of {', '.join(content)}"
        if "Retry-After" in answer.get("headers", {}) and status == 503 and "busy" in body.decode(errors="replace"):
            if "Retry-After" not in headers:
                return "busy without Retry-After"
        if not media.endswith("json"):
            return ""
        schema = content[media]["schema"]
    try:
        value = json.loads(body)
    except ValueError as e:
        return f"not JSON: {e}"
    errors = sorted(schema_validator(schema).iter_errors(value), key=lambda e: list(map(str, e.absolute_path)))
    # best_match() goes into a oneOf to the branch's own fault.
    errors = [jsonschema.exceptions.best_match([e]) for e in errors[:3]]
    return "; ".join(f"at {'/'.join(map(str, e.absolute_path)) or 'the top'}: {e.message[:200]}" for e in errors)


def conform(path, status, headers, body):
    route = path.split("?", 1)[0]
    if not route.startswith("/api/") or jsonschema is None:
        return
    problem = response_problem(route, status, headers, body)
    expect(f"schema {route} {status}", not problem, f"{path}: {problem}")


class Server:
    def __init__(self, *extra, nofile=None, listen="127.0.0.1:0", jobs=4):
        """nofile: the (soft, hard) limit on open files the server starts with."""
        limit = (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, nofile)) if nofile else None
        self.proc = subprocess.Popen([TRANSIT, "serve", "--listen", listen, "--jobs", str(jobs), *extra],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     cwd=tempfile.gettempdir(), preexec_fn=limit)
        line = self.proc.stdout.readline().strip()
        assert re.fullmatch(r"http://(\d+\.\d+\.\d+\.\d+|\[[0-9a-f:.]+\]):\d+/", line), \
            f"no URL: {line!r} {self.proc.stderr.read()}"
        self.url = line
        authority = line[len("http://"):].rstrip("/")
        self.host = authority.rsplit(":", 1)[0].strip("[]")
        self.port = int(authority.rsplit(":", 1)[1])

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        status = self.proc.wait(timeout=20)
        self.log = self.proc.stderr.read()
        assert status == 0, f"exit status {status} after SIGTERM; stderr: {self.log}"

    def get(self, path, headers=None):
        req = urllib.request.Request(self.url.rstrip("/") + path, headers=headers or {})
        try:
            with urllib.request.urlopen(req, timeout=60) as r:
                answer = r.status, dict(r.headers), r.read()
        except urllib.error.HTTPError as e:
            answer = e.code, dict(e.headers), e.read()
        if "Content-Encoding" not in answer[1]:
            conform(path, *answer)
        return answer

    def raw(self, data, timeout=10):
        """The bytes of a raw request's answer (until the server closes or
        the first response is complete)."""
        with socket.create_connection((self.host, self.port), timeout=timeout) as s:
            s.sendall(data)
            chunks = []
            while True:
                try:
                    c = s.recv(65536)
                except (ConnectionResetError, socket.timeout):
                    break
                if not c:
                    break
                chunks.append(c)
                whole = b"".join(chunks)
                head, sep, body = whole.partition(b"\r\n\r\n")
                if sep and data.startswith(b"HEAD "):
                    return whole
                if sep:
                    for h in head.split(b"\r\n"):
                        if h.lower().startswith(b"content-length:") and len(body) >= int(h.split(b":")[1]):
                            return whole
            return b"".join(chunks)


def own_descriptors(needed):
    """This process's soft limit on open files raised to hold `needed`
    sockets (the usual 1,024 holds fewer)."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = needed + 64
    if soft < want:
        check(hard == resource.RLIM_INFINITY or hard >= want, f"the hard limit on open files, {hard}, is below {want}")
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))


def cpu_seconds(pid):
    """The user and system CPU time of a process so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


def connections(port, count, request=b"", rcvbuf=None):
    """`count` connections to the server, each having sent `request`."""
    held = []
    for _ in range(count):
        c = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if rcvbuf:
            c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        c.connect(("127.0.0.1", port))
        if request:
            c.sendall(request)
        held.append(c)
    return held


def cli(*args):
    r = subprocess.run([TRANSIT, *args], capture_output=True, cwd=tempfile.gettempdir())
    assert r.returncode == 0, f"{args}: {r.returncode} {r.stderr}"
    return r.stdout


def check(cond, message):
    if not cond:
        raise AssertionError(message)


def case_api_equals_cli(s):
    """Every endpoint's bytes are the command line's for the same input."""
    status, headers, body = s.get("/api/transits")
    check(status == 200 and body == cli("list", "--format", "json"), "/api/transits differs from list --format json")
    check(headers["Content-Type"] == "application/json", headers)
    # Each URL beside the command a user would type for the same question.
    for url, args in [
        ("/api/transits?planet=mercury&from=2030&to=2040", ["list", "--planet", "mercury", "--from", "2030", "--to", "2040",
                                                           "--format", "json"]),
        ("/api/transits?from=-100&to=100&format=csv", ["list", "--from", "-100", "--to", "100", "--format", "csv"]),
        # From a site: the whole range, and a place with the site's own
        # options.
        ("/api/transits?lat=40.7128&lon=-74.006", ["list", "--site", "40.7128,-74.006", "--format", "json"]),
        ("/api/transits?place=Honolulu&visible=true&min_altitude=10&from=1900&to=2300",
         ["list", "--site", "Honolulu", "--visible", "--min-altitude", "10", "--from", "1900", "--to", "2300",
          "--format", "json"]),
        ("/api/transits?lat=-33.92&lon=151.2&height=40&tz=UTC&planet=venus&format=csv",
         ["list", "--site", "-33.92,151.2,40", "--tz", "UTC", "--planet", "venus", "--format", "csv"]),
        ("/api/report?transit=v2012&lat=21.3069&lon=-157.8583", ["report", "v2012", "--site", "21.3069,-157.8583",
                                                                 "--format", "json"]),
        ("/api/report?transit=m2032&lat=51.5074&lon=-0.1278&height=11&tz=Europe/London",
         ["report", "m2032", "--site", "51.5074,-0.1278,11", "--tz", "Europe/London", "--format", "json"]),
        ("/api/report?transit=v12&lat=52%C2%B031%2712%22N&lon=13%C2%B024%27E&format=csv",
         ["report", "v2012", "--site", "52°31'12\"N,13°24'E", "--format", "csv"]),
        ("/api/report?transit=m2016&lat=-33.92&lon=151.2&format=text&tz=UTC%2B10",
         ["report", "m2016", "--site", "-33.92,151.2", "--tz", "UTC+10", "--format", "text"]),
        ("/api/report?transit=m2032&lat=51.5074&lon=-0.1278&format=ics",
         ["report", "m2032", "--site", "51.5074,-0.1278", "--format", "ics"]),
        ("/api/report?transit=m2032&lat=51.5&lon=-0.1&min_altitude=10&delta_t=70.5",
         ["report", "m2032", "--site", "51.5,-0.1", "--min-altitude", "10", "--delta-t", "70.5", "--format", "json"]),
        # A place: the gazetteer's coordinates and height, and the zone of the
        # boundaries there (America/Ciudad_Juarez, not the gazetteer's
        # America/Ojinaga).
        ("/api/report?transit=m2032&place=Ciudad%20Juarez", ["report", "m2032", "--site", "Ciudad Juarez",
                                                             "--format", "json"]),
        ("/api/report?transit=m2032&place=Ciudad%20Juarez&format=text", ["report", "m2032", "--site", "Ciudad Juarez"]),
        ("/api/report?transit=v2012&place=Honolulu", ["report", "v2012", "--site", "Honolulu", "--format", "json"]),
        # The civil calendar through the same parameter table as --calendar.
        ("/api/report?transit=v1761&lat=59.9386&lon=30.3141&calendar=civil",
         ["report", "v1761", "--site", "59.9386,30.3141", "--calendar", "civil", "--format", "json"]),
        ("/api/report?transit=v1639&place=Preston&calendar=civil&format=csv",
         ["report", "v1639", "--site", "Preston", "--calendar", "civil", "--format", "csv"]),
        ("/api/transits?place=Preston&from=1600&to=1800&calendar=civil&format=csv",
         ["list", "--site", "Preston", "--from", "1600", "--to", "1800", "--calendar", "civil", "--format", "csv"]),
        ("/api/transits?place=Preston&from=1600&to=1800&calendar=civil",
         ["list", "--site", "Preston", "--from", "1600", "--to", "1800", "--calendar", "civil", "--format", "json"]),
        ("/api/transits?lat=0&lon=-30&from=1639&to=1639&calendar=civil",
         ["list", "--site", "0,-30", "--from", "1639", "--to", "1639", "--calendar", "civil", "--format", "json"]),
        ("/api/places?q=Honolulu", ["places", "Honolulu", "--format", "json"]),
        ("/api/places?q=Paris&near=33.66,-95.55&limit=3", ["places", "Paris", "--near", "33.66,-95.55", "--limit", "3",
                                                           "--format", "json"]),
        ("/api/places?near=52.52,13.405", ["places", "--near", "52.52,13.405", "--format", "json"]),
    ]:
        status, headers, body = s.get(url)
        want = cli(*args)
        check(status == 200, f"{url}: {status} {body}")
        check(body == want, f"{url}: the API differs from transit {' '.join(args)}:\n{body}\n{want}")
    status, _, body = s.get("/api/report?transit=m2032&place=Ciudad%20Juarez")
    juarez = json.loads(body)["sites"][0]
    check(juarez["time_zone"] == "America/Ciudad_Juarez" and juarez["events"][0]["local"].endswith("-07:00"), juarez)
    # One place shape on both faces.
    status, _, body = s.get("/api/places?q=Honolulu")
    place = json.loads(body)["places"][0]
    check(place["name"] == "Honolulu" and place["time_zone"] == "Pacific/Honolulu" and place["country"] == "US", place)
    # The map: the same bytes as `transit map -o FILE` at the same grid; the
    # disc as `transit disc`.
    with tempfile.TemporaryDirectory() as d:
        for code, fmt, extra, args in [("v2012", "svg", "", []),
                                       ("v2012", "png", "&up=zenith&view=inverted&width=600",
                                        ["--up", "zenith", "--view", "inverted", "--width", "600"]),
                                       ("v1761", "svg", "&calendar=civil", ["--calendar", "civil"])]:
            out = os.path.join(d, f"disc.{fmt}")
            cli("disc", code, "--site", "21.3069,-157.8583", "-o", out, *args)
            status, headers, body = s.get(f"/api/disc?transit={code}&lat=21.3069&lon=-157.8583&format={fmt}{extra}")
            check(status == 200 and body == open(out, "rb").read(), f"/api/disc {code} {fmt}{extra} differs from "
                                                                    f"transit disc")
        for fmt, extra, args in [("svg", "", []), ("png", "&min_altitude=10&tz=UTC&width=700",
                                                  ["--min-altitude", "10", "--tz", "UTC", "--width", "700"])]:
            out = os.path.join(d, f"sky.{fmt}")
            cli("sky", "m2032", "--site", "51.5074,-0.1278,11", "-o", out, *args)
            status, headers, body = s.get(f"/api/sky?transit=m2032&lat=51.5074&lon=-0.1278&height=11&format={fmt}{extra}")
            check(status == 200 and body == open(out, "rb").read(), f"/api/sky {fmt} differs from transit sky")
        for fmt in ["svg", "png", "geojson"]:
            out = os.path.join(d, f"m.{fmt}")
            cli("map", "m2032", "-o", out, "--grid", "2")
            status, headers, body = s.get(f"/api/map?transit=m2032&format={fmt}&grid=2")
            check(status == 200 and body == open(out, "rb").read(), f"/api/map {fmt} differs from transit map")
            check(headers["Content-Type"] ==
                  {"svg": "image/svg+xml", "png": "image/png", "geojson": "application/geo+json"}[fmt], headers)
            # Cached: the second answer is the same, with its ETag.
            status2, headers2, body2 = s.get(f"/api/map?transit=m2032&format={fmt}&grid=2")
            check(body2 == body and headers2["ETag"] == headers["ETag"], "the cached map differs")
            status3, _, body3 = s.get(f"/api/map?transit=m2032&format={fmt}&grid=2",
                                      {"If-None-Match": headers["ETag"]})
            check(status3 == 304 and body3 == b"", f"If-None-Match: {status3}")


def case_target_api(s):
    """The API document's own answer, and what it describes beyond the first
    API: each endpoint's parameters as its command's options."""
    status, headers, body = s.get("/api/openapi.json")
    check(status == 200 and headers["Content-Type"] == "application/json", f"/api/openapi.json: {status} {headers}")
    check(body == DOCUMENT_BYTES, "/api/openapi.json is not src/serve/web/openapi.json")
    status, _, body = s.get("/api/openapi.json?format=yaml")
    check(status == 400 and 'unknown parameter "format"' in json.loads(body)["error"], f"{status} {body}")

    def same(key, path, args):
        status, _, body = s.get(path)
        want = cli(*args)
        expect(key, status == 200 and body == want, f"{path}: {status}, {body[:200]!r} where the command line "
                                                    f"writes {want[:200]!r}")

    same("transits filters", "/api/transits?planet=venus&from=2000&to=2200",
         ["list", "--planet", "venus", "--from", "2000", "--to", "2200", "--format", "json"])
    # The command's words: "--from is after --to".
    status, _, body = s.get("/api/transits?from=2100&to=2000")
    expect("transits from after to", status == 400 and "is after" in json.loads(body)["error"],
           f"from after to: {status} {body[:200]!r}")
    same("report default zone", "/api/report?transit=v2012&lat=21.3069&lon=-157.8583",
         ["report", "v2012", "--site", "21.3069,-157.8583", "--format", "json"])
    same("report delta_t min_altitude", "/api/report?transit=v2012&lat=21.3069&lon=-157.8583&tz=UTC"
                                        "&delta_t=69.2&min_altitude=10",
         ["report", "v2012", "--site", "21.3069,-157.8583", "--tz", "UTC", "--delta-t", "69.2", "--min-altitude", "10",
          "--format", "json"])
    same("report place by name", "/api/report?transit=v2012&place=Paris%2C%20Texas",
         ["report", "v2012", "--site", "Paris, Texas", "--format", "json"])
    same("places limit", "/api/places?q=Paris&limit=3", ["places", "Paris", "--limit", "3", "--format", "json"])
    same("places near", "/api/places?near=52.5,13.4", ["places", "--near", "52.5,13.4", "--format", "json"])
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "m.svg")
        cli("map", "m2032", "-o", out, "--grid", "5", "--width", "800", "--places", "5", "--altitudes", "0,10",
            "--contact-lines", "--contact-step", "60", "--tz", "Asia/Tokyo")
        status, _, body = s.get("/api/map?transit=m2032&grid=5&width=800&places=5&altitudes=0,10&contact_lines=true"
                                "&contact_step=60&tz=Asia/Tokyo")
        with open(out, "rb") as f:
            expect("map options", status == 200 and body == f.read(), f"/api/map with options: {status} {body[:200]!r}")
    # The day and the path for the page's chart and the disc's slider: the
    # Sun's altitude at each event is the report's, the path runs from
    # contact I to IV and lies on the disc's picture where the picture puts
    # the planet at each event; the limb distance closes with D on the
    # Sun's radius at the external contacts.
    for query in ["transit=v2012&place=Honolulu", "transit=m2032&lat=48.85&lon=2.35&min_altitude=10"]:
        _, _, body = s.get(f"/api/report?{query}")
        events = {e["event"]: e for e in json.loads(body)["sites"][0]["events"]}
        status, headers, body = s.get(f"/api/timeline?{query}")
        check(status == 200 and headers["Content-Type"] == "application/json", f"/api/timeline?{query}: {status}")
        day = json.loads(body)
        sun = day["sun"]
        check([x["utc"] for x in sun] == sorted(x["utc"] for x in sun) and len(sun) >= 24 * 6, f"{query}: {len(sun)}")
        at = {x["event"]: x for x in sun if x["event"]}
        for name, e in events.items():
            check(at[name]["utc"] == e["utc"] and at[name]["local"] == e["local"] and
                  abs(at[name]["altitude_deg"] - e["sun_altitude_deg"]) <= 0.051, f"{query} {name}: {at[name]} {e}")
        _, _, svg = s.get(f"/api/disc?{query.split('&min_altitude')[0]}")
        drawn = {m[0]: (float(m[1]), float(m[2])) for m in
                 re.findall(rb'class="planet" data-event="(\w+)" cx="([\d.]+)" cy="([\d.]+)"', svg)}
        path = day["path"]
        check(path[0]["utc"] == events["I"]["utc"] and path[-1]["utc"] == events["IV"]["utc"], f"{query}: the path's ends")
        for name, e in events.items():
            p = next(x for x in path if x["utc"] == e["utc"])
            cx, cy = drawn[name.encode()]
            check(abs(p["x"] - cx) <= 0.011 and abs(p["y"] - cy) <= 0.011, f"{query} {name}: {p} drawn at {cx}, {cy}")
            check(abs(p["sun_altitude_deg"] - e["sun_altitude_deg"]) <= 0.051, f"{query} {name}: {p}")
        radii = [path[i]["limb_distance_arcsec"] + events[n]["distance_arcsec"] for i, n in [(0, "I"), (-1, "IV")]]
        check(abs(radii[0] - radii[1]) < 0.2 and all(940 < r < 980 for r in radii), f"{query}: the Sun's radius {radii}")
        check(day["min_altitude_deg"] == (10 if "min_altitude" in query else 0), day["min_altitude_deg"])
    status, _, body = s.get("/api/timeline?transit=v2854&lat=51.5074&lon=-0.1278")
    day = json.loads(body)
    check(status == 200 and day["visibility"] == "no-transit" and day["path"] == [] and day["disc"] is None and
          [x["event"] for x in day["sun"] if x["event"]] == ["sunrise", "greatest", "sunset"],
          f"v2854 London: {status} {body[:300]}")
    # The day's sunrise and sunset beyond the transit: Honolulu's of 5 June
    # 2012 in the almanac's tables (US Naval Observatory), 05:49 and 19:11
    # HST, to the minute they are given in.
    _, _, body = s.get("/api/timeline?transit=v2012&place=Honolulu")
    crossings = {x["event"]: x["local"] for x in json.loads(body)["sun"] if x["event"] in ("sunrise", "sunset")}
    minutes = {k: int(v[11:13]) * 60 + int(v[14:16]) + float(v[17:21]) / 60 for k, v in crossings.items()}
    check(abs(minutes["sunrise"] - (5 * 60 + 49)) <= 1 and abs(minutes["sunset"] - (19 * 60 + 11)) <= 1, crossings)

    status, _, body = s.get("/api/disc?transit=v2854&lat=50&lon=10")
    expect("disc no transit 422", status == 422, f"/api/disc, no transit seen: {status} {body[:200]!r}")


def case_horizon(s):
    """horizon=: the profile inline is the command line's --horizon with the
    same points in a file (named `inline`, as the answers name it), byte for
    byte; a profile that is not one is refused with the file reader's words."""
    skyline = "0:0,250:0,270:25,280:10,290:12,300:3,310:0"
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "inline"), "w") as f:
            f.write("".join(p.replace(":", ",") + "\n" for p in skyline.split(",")))

        def run(*args):
            r = subprocess.run([TRANSIT, *args], capture_output=True, cwd=d)
            return r.returncode, r.stdout, r.stderr.decode()

        for url, args in [
            ("/api/report?transit=m2016&lat=52.5&lon=13.4", ["report", "m2016", "--site", "52.5,13.4", "--format", "json"]),
            ("/api/report?transit=m2016&lat=52.5&lon=13.4&format=text&min_altitude=2",
             ["report", "m2016", "--site", "52.5,13.4", "--min-altitude", "2"]),
            ("/api/report?transit=m2016&place=Berlin&format=csv", ["report", "m2016", "--site", "Berlin", "--format", "csv"]),
            ("/api/transits?lat=52.5&lon=13.4&from=2016&to=2032",
             ["list", "--site", "52.5,13.4", "--from", "2016", "--to", "2032", "--format", "json"]),
            ("/api/disc?transit=m2016&lat=52.5&lon=13.4", ["disc", "m2016", "--site", "52.5,13.4", "-o", "d.svg"]),
            ("/api/sky?transit=m2016&lat=52.5&lon=13.4", ["sky", "m2016", "--site", "52.5,13.4", "-o", "d.svg"]),
        ]:
            status, _, body = s.get(f"{url}&horizon={urllib.parse.quote(skyline)}")
            code, out, err = run(*args, "--horizon", "inline")
            check(code == 0, f"{args}: {code} {err}")
            if args[0] in ("disc", "sky"):
                with open(os.path.join(d, "d.svg"), "rb") as f:
                    out = f.read()
            check(status == 200 and body == out, f"{url}: {status} {body[:300]!r} where the command line writes "
                                                 f"{out[:300]!r}")
            taken = b"horizon_intervals" if "csv" in url else b"clear of the horizon profile" if "disc" in url else b"inline"
            taken = b"the horizon, inline" if "sky" in url else taken
            check(taken in body, f"{url}: the profile not taken: {body[:300]!r}")
        # Against the flat horizon's answer: the profile changes it.
        _, _, flat = s.get("/api/report?transit=m2016&lat=52.5&lon=13.4")
        _, _, behind = s.get(f"/api/report?transit=m2016&lat=52.5&lon=13.4&horizon={urllib.parse.quote(skyline)}")
        intervals = json.loads(behind)["sites"][0]["horizon"]["intervals"]
        check("horizon" not in json.loads(flat)["sites"][0] and len(intervals) == 2, intervals)

        most = ",".join(f"{a}:1" for a in range(360))
        for value, words, file_text in [
            ("0:1,400:2", "point 2: azimuth 400 is outside 0..360", "0,1\n400,2\n"),
            ("0:1,90:95", "point 2: altitude 95 is outside -5..90", "0,1\n90,95\n"),
            ("0:1,90:-6", "point 2: altitude -6 is outside -5..90", "0,1\n90,-6\n"),
            ("10:1", "a horizon needs at least two points at different azimuths", "10,1\n"),
            ("0:1,90", 'point 2: "90" is not azimuth:altitude in degrees', None),
            (most + ",0:2", "more than 360 points", None),
            ("0:1," * 1100, "larger than 4096 bytes", None),
        ]:
            for url in ["/api/report?transit=m2016&lat=52.5&lon=13.4", "/api/transits?lat=52.5&lon=13.4",
                        "/api/disc?transit=m2016&lat=52.5&lon=13.4", "/api/sky?transit=m2016&lat=52.5&lon=13.4"]:
                status, _, body = s.get(f"{url}&horizon={value}")
                error = json.loads(body)["error"]
                check(status == 400 and error.startswith(f'parameter "horizon": {words}'), f"{url} {value[:40]}: {status} {error}")
            if file_text:
                # The command line's reader, for the same fault in a file.
                with open(os.path.join(d, "bad"), "w") as f:
                    f.write(file_text)
                code, _, err = run("report", "m2016", "--site", "52.5,13.4", "--horizon", "bad")
                check(code == 1 and words.split(": ", 1)[-1] in err, f"{file_text!r}: {code} {err}")
        check(len(most) <= 4096 and s.get(f"/api/transits?lat=1&lon=1&horizon={most}")[0] == 200, "360 points")
        status, _, body = s.get(f"/api/transits?horizon={skyline}")
        check(status == 400 and "goes with a site" in json.loads(body)["error"], f"no site: {status} {body}")


def check_cached_for_the_build(s, path, headers, body):
    """An answer of `path` (`headers`, `body`) kept for a year: the same body,
    not kept, for a URL naming another build; 304 for its ETag."""
    check(headers["Cache-Control"] == "public, max-age=31536000, immutable", headers)
    sep = "&" if "?" in path else "?"
    status, other, again = s.get(path + sep + "v=0.0-another-build")
    check(status == 200 and again == body and other["Cache-Control"] == "no-store", f"another build's v: {other}")
    status, _, again = s.get(path, {"If-None-Match": headers["ETag"]})
    check(status == 304 and again == b"", f"If-None-Match: {status}")


def case_land(s):
    """/api/land: the land file's polygons and the borders as GeoJSON, cached
    for the build with an ETag, sent gzipped; the same land as data/map/land.bin."""
    status, headers, body = s.get("/api/land")
    check(status == 200 and headers["Content-Type"] == "application/geo+json", f"/api/land: {status} {headers}")
    check_cached_for_the_build(s, "/api/land", headers, body)
    status, zheaders, zbody = s.get("/api/land", {"Accept-Encoding": "gzip"})
    check(zheaders.get("Content-Encoding") == "gzip" and gzip.decompress(zbody) == body, "gzip")
    doc = json.loads(body)
    kinds = [f["properties"]["kind"] for f in doc["features"]]
    check(kinds == ["land", "borders"], kinds)
    polygons = doc["features"][0]["geometry"]["coordinates"]
    # The land file's polygons (tools/coastlines' layout): all but the islets
    # a tenth of a degree makes vanish (some 12 %).
    with open(os.path.join(os.path.dirname(TRANSIT), "data", "map", "land.bin"), "rb") as f:
        shipped = int.from_bytes(f.read(12)[8:12], "little")
    check(0.8 * shipped <= len(polygons) <= shipped, f"{len(polygons)} polygons of the land file's {shipped}")
    status, _, body = s.get("/api/land?transit=v2012")
    check(status == 400 and b"transit" in body, f"/api/land?transit=v2012: {status} {body}")


def case_map_places(s):
    """/api/map_places: the most populous places, most populous first, in the
    JSON of `transit places`, cached for the build. Each is its name's place
    as `transit places NAME` finds it, and no place among the 10 the command
    finds nearest each of them is more populous than the last one listed
    without being listed."""
    status, headers, body = s.get("/api/map_places?limit=30")
    check(status == 200 and headers["Content-Type"] == "application/json", f"/api/map_places: {status} {headers}")
    check_cached_for_the_build(s, "/api/map_places?limit=30", headers, body)
    doc = json.loads(body)
    places = doc["places"]
    check(len(places) == 30 and doc["matches"] == 30, f"{len(places)} places, matches {doc['matches']}")
    populations = [p["population"] for p in places]
    check(populations == sorted(populations, reverse=True) and populations[-1] > 1_000_000, populations)
    key = lambda p: (p["name"], p["latitude"], p["longitude"])
    listed = {key(p) for p in places}
    for p in places[:5]:
        named = json.loads(cli("places", p["name"], "--limit", "100000", "--format", "json"))["places"]
        check(any(key(q) == key(p) and q == p for q in named), f"{p['name']} is not as transit places finds it")
    for p in places:
        near = json.loads(cli("places", "--near", f"{p['latitude']},{p['longitude']}", "--format", "json"))["places"]
        for q in near:
            check(key(q) in listed or q["population"] <= populations[-1],
                  f"{q['name']} ({q['population']}) near {p['name']} is missing from the largest 30")
    status, _, body = s.get("/api/map_places")
    check(status == 200 and json.loads(body)["places"] == places[:10], "the default: the first 10")
    for url, words in [("/api/map_places?limit=0", 'parameter "limit": "0" is outside 1..100000 places'),
                       ("/api/map_places?q=Paris", 'unknown parameter "q"')]:
        status, _, body = s.get(url)
        check(status == 400 and words in json.loads(body)["error"], f"{url}: {status} {body}")


def case_failure_kinds(s):
    """Each kind of failure of a use case: the command line's exit status and
    message beside the server's HTTP status and error, for the same question."""
    for args, status, url, http, words in [
        # usage: the request must change.
        (["report", "m2032", "--site", "1,1", "--delta-t", "x"], 2,
         "/api/report?transit=m2032&lat=1&lon=1&delta_t=x", 400, '"x" is not a plain decimal number of seconds'),
        (["map", "m2032", "-o", "m.svg", "--grid", "50"], 2, "/api/map?transit=m2032&grid=50", 400, "grid"),
        # not found: a place no one has.
        (["report", "m2032", "--site", "Qwxzyvvv"], 1, "/api/report?transit=m2032&place=Qwxzyvvv", 404,
         'no place named "Qwxzyvvv"'),
        (["places", "Qwxzyvvv"], 1, "/api/places?q=Qwxzyvvv", 404, 'no place named "Qwxzyvvv"'),
        # a site that cannot be taken: no transit to draw from there.
        (["disc", "v2854", "--site", "50,10", "-o", "d.svg"], 1, "/api/disc?transit=v2854&lat=50&lon=10", 422,
         "is no transit as seen from"),
    ]:
        with tempfile.TemporaryDirectory() as d:
            r = subprocess.run([TRANSIT, *args], capture_output=True, text=True, cwd=d)
        check(r.returncode == status, f"{args}: exit {r.returncode}, wanted {status}: {r.stderr}")
        check(words in r.stderr, f"{args}: {r.stderr!r} does not say {words!r}")
        got, _, body = s.get(url)
        error = json.loads(body)["error"]
        check(got == http, f"{url}: {got}, wanted {http}: {error}")
        check(words in error, f"{url}: {error!r} does not say {words!r}")
    # A misspelt place: the places the message offers, as /api/places gives
    # them, for the page to offer; none for a name nothing is close to, and
    # no such field on another refusal.
    _, _, body = s.get("/api/places?q=Honolulu")
    honolulu = json.loads(body)["places"][0]
    for url in ["/api/places?q=Honolullu", "/api/report?transit=v2012&place=Honolullu",
                "/api/transits?place=Honolullu&visible=true", "/api/timeline?transit=v2012&place=Honolullu"]:
        got, _, body = s.get(url)
        refusal = json.loads(body)
        offered = [f"{p['name']} ({p['country']})" for p in refusal.get("suggestions", [])]
        check(got == 404 and offered and refusal["suggestions"][0] == honolulu, f"{url}: {got} {refusal}")
        check(f"did you mean {', '.join(offered)}?" in refusal["error"], f"{url}: {offered} beside {refusal['error']!r}")
    for url in ["/api/places?q=Qwxzyvvv", "/api/report?transit=v2013&lat=1&lon=1"]:
        got, _, body = s.get(url)
        check(got == 404 and json.loads(body).get("suggestions", []) == [], f"{url}: {got} {body}")
    # An element file that is not there is 53 on the command line, as the
    # dialogue ends; over HTTP a code is one of the index's, 404.
    r = subprocess.run([TRANSIT, "report", "m2017", "--site", "1,1"], capture_output=True, text=True)
    check(r.returncode == 53 and "shipped Mercury transits near 2017" in r.stderr, r.stderr)
    got, _, _ = s.get("/api/report?transit=m2017&lat=1&lon=1")
    check(got == 404, f"m2017: {got}")
    # The output that cannot be written: 74 on the command line.
    with open("/dev/full", "w") as full:
        r = subprocess.run([TRANSIT, "list"], stdout=full, stderr=subprocess.PIPE, text=True)
    check(r.returncode == 74 and "cannot write the output" in r.stderr, f"{r.returncode} {r.stderr}")


def case_bad_requests(s):
    """Each refusal by its status and message, as JSON; the server goes on."""
    cases = [
        ("/api/report?transit=v2012&lat=95&lon=0", 400, 'parameter "lat": latitude "95" is outside -90..90'),
        ("/api/report?transit=v2012&lat=10&lon=181", 400, 'parameter "lon": longitude "181" is outside -180..180'),
        ("/api/report?transit=v2012&lat=10&lon=1&height=99999", 400,
         'parameter "height": height "99999" is outside -500..9000'),
        ("/api/report?transit=v2012&lat=abc&lon=1", 400, 'parameter "lat": '),
        ("/api/report?transit=v2012&lat=10", 400, 'parameters "lat" and "lon" (or "place") are needed'),
        ("/api/report?lat=10&lon=1", 400, 'parameter "transit" is needed'),
        ("/api/report?transit=v2013&lat=10&lon=1", 404, 'parameter "transit": "v2013" is not a shipped transit'),
        ("/api/report?transit=../../etc/passwd&lat=10&lon=1", 404, 'is not a shipped transit'),
        ("/api/report?transit=v2012&lat=10&lon=1&tz=Mars/Olympus", 400, 'parameter "tz": '),
        ("/api/report?transit=v2012&lat=10&lon=1&format=xml", 400, 'parameter "format": "xml" is not text, csv, json or ics'),
        ("/api/report?transit=v2012&lat=10&lon=1&delta_t=1e3", 400, 'parameter "delta_t": "1e3" is not a plain decimal'),
        ("/api/report?transit=v2012&lat=10&lon=1&min_altitude=95", 400,
         'parameter "min_altitude": "95" is outside -1..90 degrees'),
        ("/api/transits?from=2040&to=2030", 400, 'parameter "from" is after "to"'),
        ("/api/transits?planet=mars", 400, 'parameter "planet": "mars" is not mercury or venus'),
        ("/api/transits?calendar=civil", 400, 'parameter "calendar": goes with a site'),
        ("/api/disc?transit=v2012&lat=10&lon=10&calendar=julian", 400,
         'parameter "calendar": "julian" is not astronomical or civil'),
        ("/api/places?q=Paris&limit=0", 400, 'parameter "limit": "0" is outside 1..100000 places'),
        ("/api/map?transit=v2012&contact_lines=maybe", 400, 'parameter "contact_lines": "maybe" is not true or false'),
        ("/api/report?transit=v2012&lat=10&lon=1&lat=11", 400, 'parameter "lat" is given twice'),
        ("/api/report?transit=v2012&lat=10&lon=1&colour=red", 400, 'unknown parameter "colour"'),
        ("/api/report?transit=v2012&place=Qwxzyvvv", 404, 'parameter "place": no place named "Qwxzyvvv"'),
        ("/api/report?transit=v2012&lat=%zz&lon=1", 400, 'parameter "lat": "%zz" has a "%" not followed by two hex'),
        ("/api/report?transit=v2012&lat=1%00&lon=1", 400, 'has a control character'),
        ("/api/map?transit=v2012&grid=50", 400, 'parameter "grid": '),
        ("/api/map?transit=v2012&format=gif", 400, 'parameter "format": "gif" is not svg, png or geojson'),
        ("/api/places?q=", 400, 'parameter "q": a place name is needed'),
        ("/api/disc?transit=v2012&lat=10&lon=10&up=sideways", 400, 'parameter "up": "sideways" is not north or zenith'),
        ("/api/disc?transit=v2012&lat=10&lon=10&width=99", 400, 'parameter "width": '),
        ("/api/disc?transit=v2854&lat=50&lon=10", 422, 'is no transit as seen from'),
        ("/api/sky?transit=v2012&lat=10&lon=10&min_altitude=95", 400, 'parameter "min_altitude": "95" is outside'),
        ("/api/sky?transit=v2012&lat=10&lon=10&up=zenith", 400, 'unknown parameter "up"'),
        ("/api/sky?transit=v2854&lat=50&lon=10", 422, 'is no transit as seen from'),
        ("/api/locate?x=5&y=5", 400, 'lies outside the map'),
        ("/api/nothing", 404, 'no such path: "/api/nothing"'),
        ("/%2e%2e/%2e%2e/etc/passwd", 400, 'has a ".." segment'),
        ("/api/%2E%2E/report", 400, 'has a ".." segment'),
        ("/%00", 400, 'has a control character'),
        ("/..%2fetc%2fpasswd", 400, 'has a ".." segment'),
        ("/etc/passwd", 404, 'no such path: "/etc/passwd"'),
    ]
    for path, status, message in cases:
        got, headers, body = s.get(path)
        check(got == status, f"{path}: status {got}, wanted {status}: {body}")
        check(headers["Content-Type"] == "application/json", f"{path}: {headers}")
        error = json.loads(body)["error"]
        check(message in error, f"{path}: {error!r} does not say {message!r}")
    # Raw requests that no client library sends as they stand.
    for data, status, message in [
        # Transfer codings by RFC 9112 6.1 and 6.3, and no body on GET.
        (b"GET /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: xchunked\r\n\r\n", 400,
         b"does not end with chunked"),
        (b"GET /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", 400,
         b"does not end with chunked"),
        (b"POST /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
         b"3\r\nabc\r\n0\r\n\r\n", 501, b'transfer coding \\"gzip\\" is not implemented'),
        (b"GET /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: gzip\r\n"
         b"Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501, b"is not implemented"),
        (b"POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400,
         b"HTTP/1.0 request cannot have a Transfer-Encoding"),
        (b"GET /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400,
         b"a GET request has no body"),
        (b"GET /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nabcde", 400,
         b"a GET request has no body"),
        # A HEAD's refusal has no body after its headers.
        (b"HEAD /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nabcde", 400,
         b"Content-Type: application/json"),
        (b"GET /../../etc/passwd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400, b'has a \\"..\\" segment'),
        (b"GET /./api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400, b'has a \\".\\" segment'),
        (b"POST /api/report HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\nab", 405, b'method \\"POST\\" is not allowed'),
        (b"DELETE / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, b"Allow: GET, HEAD"),
        (b"GET /" + b"a" * 9000 + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 414, b"the request target is longer than 8192"),
        (b"GET /" + b"a" * 20000 + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 414, b"the request target is longer than 8192"),
        (b"GET /" + b"a" * 30000 + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 431, b"line and headers are longer than 24576"),
        (b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + b"X-Big: " + b"b" * 20000 + b"\r\n\r\n", 431, b"headers are longer"),
        (b"PUT / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n" + b"c" * 100000, 413, b"body is longer"),
        (b"NONSENSE\r\n\r\n", 400, b"not HTTP/1.1"),
    ]:
        answer = s.raw(data)
        check(re.match(rb"HTTP/1\.[01] %d " % status, answer), f"{data[:40]!r}: {answer[:200]!r}")
        check(message in answer, f"{data[:40]!r}: {answer[:400]!r} does not say {message!r}")
    # A refused HEAD: the headers, then the close, and no body between.
    with socket.create_connection((s.host, s.port), timeout=10) as c:
        c.sendall(b"HEAD /api/transits HTTP/1.1\r\nHost: evil.example\r\n\r\n")
        whole = b""
        while chunk := c.recv(65536):
            whole += chunk
    check(whole.startswith(b"HTTP/1.1 421 ") and whole.endswith(b"\r\n\r\n"), f"a refused HEAD: {whole!r}")
    status, _, _ = s.get("/api/transits")
    check(status == 200, "the server stopped serving after the bad requests")


def case_page_and_encoding(s):
    """The page: HTML with its script inline, no outside address; gzip where
    accepted (the same bytes once inflated), ETag and 304, HEAD."""
    status, headers, body = s.get("/")
    page = body.decode()
    check(status == 200 and headers["Content-Type"] == "text/html; charset=utf-8", headers)
    check('<input type="search"' in page and "<script>" in page and "fetch(" in page, "not the page")
    # Addresses that load nothing: XML namespace names (the d3 modules make
    # SVG elements) and the bundled modules' copyright lines ("// URL vN.N").
    outside = [a for a in re.findall(r"https?://[^\s\"'<>`)]+", page) if not a.startswith("http://www.w3.org/")
               and not re.search(r"^// " + re.escape(a) + r" v\d", page, re.M)]
    check(not outside, f"the page names an outside address: {outside}")
    check(headers["Cache-Control"] == "no-cache" and headers["ETag"].startswith('"'), headers)
    status, zheaders, zbody = s.get("/", {"Accept-Encoding": "gzip"})
    check(zheaders.get("Content-Encoding") == "gzip" and gzip.decompress(zbody) == body, "gzip")
    check(zheaders["ETag"] != headers["ETag"], "one ETag for two representations")
    # RFC 9110 12.5.3: a coding named outweighs "*"; identity refused with
    # no other coding acceptable, the answer goes without a coding.
    for accept, zipped in [("gzip;q=0, identity", False), ("gzip;q=0, *", False), ("*, gzip;q=0", False),
                           ("*;q=0", False), ("identity;q=0", False), ("br;q=1, identity;q=0", False),
                           ("*", True), ("identity;q=0, gzip", True), ("x-gzip", True),
                           ("gzip;level=9;q=0", False)]:
        status, aheaders, abody = s.get("/", {"Accept-Encoding": accept})
        check(status == 200 and (aheaders.get("Content-Encoding") == "gzip") == zipped,
              f"Accept-Encoding {accept!r}: {status} {aheaders.get('Content-Encoding')}")
        check((gzip.decompress(abody) if zipped else abody) == body, f"Accept-Encoding {accept!r}: another page")
    status, _, empty = s.get("/", {"If-None-Match": headers["ETag"]})
    check(status == 304 and empty == b"", f"If-None-Match: {status}")
    answer = s.raw(b"HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
    check(answer.startswith(b"HTTP/1.1 200") and answer.endswith(b"\r\n\r\n"), answer[:300])
    check(b"Content-Length: %d" % len(body) in answer, answer[:400])


def case_slow_clients(s):
    """Clients sending a byte a second hold no worker: other requests are
    answered at once, and the slow ones are cut off at the request timeout."""
    slow = []
    for _ in range(12):
        c = socket.create_connection(("127.0.0.1", s.port))
        slow.append(c)
    stop = threading.Event()

    def dribble():
        request = b"GET /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\n" + b"X-Slow: " + b"s" * 60
        for i in range(len(request)):
            if stop.is_set():
                return
            for c in slow:
                try:
                    c.send(request[i:i + 1])
                except OSError:
                    pass
            time.sleep(1)

    t = threading.Thread(target=dribble, daemon=True)
    began = time.monotonic()
    t.start()
    time.sleep(1.5)
    for _ in range(20):
        start = time.monotonic()
        status, _, _ = s.get("/api/report?transit=v2012&lat=10&lon=10")
        elapsed = time.monotonic() - start
        check(status == 200 and elapsed < 2, f"a request took {elapsed:.2f} s beside slow clients")
    # The request timeout is 10 s from the connection (the first byte): the
    # 408 that the log has is the answer each slow client reads.
    time.sleep(max(0.0, began + 11.5 - time.monotonic()))
    stop.set()
    for c in slow:
        c.settimeout(5)
        answer = b""
        try:
            while chunk := c.recv(4096):
                answer += chunk
        except (ConnectionResetError, socket.timeout):
            pass
        check(answer.startswith(b"HTTP/1.1 408 ") and b"Connection: close" in answer and
              b'{"error":"the request did not arrive within 10 s"}' in answer, f"a slow client: {answer[:300]!r}")
    for c in slow:
        c.close()


def case_stop_after_in_flight(s):
    """SIGTERM while a map is being drawn: that request is answered, then the
    server exits 0 (checked by stop())."""
    result = {}

    def fetch():
        result["answer"] = s.get("/api/map?transit=v2012&format=png&grid=0.5")

    t = threading.Thread(target=fetch)
    t.start()
    time.sleep(0.3)
    s.proc.send_signal(signal.SIGTERM)
    t.join(60)
    check(result.get("answer", (0,))[0] == 200, "the request in flight was not answered")
    check(s.proc.wait(timeout=20) == 0, "exit status after SIGTERM")
    s.proc.stderr.read()


def case_host_header(s):
    """Host: required once; on a loopback listener a loopback name or address
    alone (421 otherwise, against DNS rebinding); the absolute form's
    authority checked in its place."""
    port = s.port
    _, _, transits = s.get("/api/transits")
    for head, status, message in [
        (b"Host: localhost:%d" % port, 200, b""),
        (b"Host: LOCALHOST", 200, b""),
        (b"Host: 127.0.0.1:%d" % port, 200, b""),
        (b"Host: 127.8.9.10:%d" % port, 200, b""),
        (b"Host: [::1]:%d" % port, 200, b""),
        (b"Host: evil.example:%d" % port, 421, b'not for \\"evil.example:%d\\"' % port),
        (b"Host: evil.example", 421, b"answers for localhost, 127.x.y.z or [::1] alone"),
        (b"Host: 127.0.0.1.evil.example", 421, b"alone"),
        (b"Host: localhost.", 421, b"alone"),
        (b"Host: 192.168.0.1", 421, b"alone"),
        (b"", 400, b"an HTTP/1.1 request needs a Host header"),
        (b"Host: localhost\r\nHost: localhost", 400, b"more than one Host header"),
        (b"Host: evil.example\r\nHost: localhost", 400, b"more than one Host header"),
        (b"Host: local host", 400, b"is not a host with an optional port"),
        (b"Host: [::1", 400, b"is not a host with an optional port"),
    ]:
        answer = s.raw(b"GET /api/transits HTTP/1.1\r\n" + head + (b"\r\n" if head else b"") + b"\r\n")
        check(answer.startswith(b"HTTP/1.1 %d " % status), f"{head!r}: {answer[:200]!r}")
        header, _, body = answer.partition(b"\r\n\r\n")
        if status == 200:
            check(body == transits, f"{head!r}: not /api/transits")
        else:
            check(b"Content-Type: application/json" in header and b"Connection: close" in header, header)
            check(message in body and json.loads(body)["error"], f"{head!r}: {body!r} does not say {message!r}")
    for target, host, status in [
        (b"http://127.0.0.1:%d/api/transits" % port, b"127.0.0.1", 200),
        # The target's authority is the one checked, the Host line ignored.
        (b"http://localhost:%d/api/transits" % port, b"evil.example", 200),
        (b"http://evil.example/api/transits", b"127.0.0.1", 421),
        (b"https://127.0.0.1/api/transits", b"127.0.0.1", 421),
        (b"http://user@127.0.0.1/api/transits", b"127.0.0.1", 400),
    ]:
        answer = s.raw(b"GET " + target + b" HTTP/1.1\r\nHost: " + host + b"\r\n\r\n")
        check(answer.startswith(b"HTTP/1.1 %d " % status), f"{target!r}: {answer[:200]!r}")
        if status == 200:
            check(answer.partition(b"\r\n\r\n")[2] == transits, f"{target!r}: not /api/transits")
    # HTTP/1.0 may lack a Host (RFC 9112 3.2).
    answer = s.raw(b"GET /api/transits HTTP/1.0\r\n\r\n")
    check(answer.startswith(b"HTTP/1.0 200 ") and answer.endswith(transits), answer[:200])


# What a server on an address other than loopback says on standard error.
WARNING = "not only this computer"


def own_server_url(*extra, listen):
    """A server on `listen`: its URL, its answer to /api/transits, and its
    standard error after SIGTERM (exit status 0)."""
    s = Server("--quiet", *extra, listen=listen)
    status, _, body = s.get("/api/transits")
    check(status == 200 and body == cli("list", "--format", "json"), f"{listen}: {status}")
    s.stop()
    return s.url, s.log


def case_listen_addresses():
    """--listen: localhost is loopback (127.0.0.1); an IPv4-mapped loopback
    address is loopback (no warning); IPv6 loopback serves; what is no
    address is one usage error, with no warning first."""
    url, log = own_server_url(listen="localhost:0")
    check(url.startswith("http://127.0.0.1:") and WARNING not in log, f"localhost: {url} {log!r}")
    url, log = own_server_url(listen="[::ffff:127.0.0.1]:0")
    check(url.startswith("http://[::ffff:127.0.0.1]:") and WARNING not in log, f"::ffff:127.0.0.1: {url} {log!r}")
    try:
        socket.socket(socket.AF_INET6).bind(("::1", 0))
        ipv6 = True
    except OSError:
        ipv6 = False
        print("SKIP [::1]:0: no IPv6 loopback here")
    if ipv6:
        url, log = own_server_url(listen="[::1]:0")
        check(url.startswith("http://[::1]:") and WARNING not in log, f"[::1]: {url} {log!r}")
    for listen, words in [("0x7f000001:0", '"0x7f000001" is not an IPv4 address in dotted decimal'),
                          ("::1:0", "write it in brackets, [::1]:0"), ("127.0.0.1:70000", "port 0 to 65535")]:
        r = subprocess.run([TRANSIT, "serve", "--listen", listen], capture_output=True, text=True, timeout=20,
                           cwd=tempfile.gettempdir())
        check(r.returncode == 2 and words in r.stderr and WARNING not in r.stderr and
              r.stdout == "", f"--listen {listen}: {r.returncode} {r.stdout!r} {r.stderr!r}")


# A picture that takes a worker seconds: a disc 10000 pixels wide as PNG
# (lat varies, so that no two are the same request).
def slow_disc(i):
    return f"/api/disc?transit=v2012&lat={21.3 + i / 100:.2f}&lon=-157.8583&format=png&width=10000"


def fetch_into(s, path, answers, key):
    """s.get(path) into answers[key] with the time it came, or the error."""
    try:
        answers[key] = s.get(path) + (time.monotonic(),)
    except OSError as e:
        answers[key] = (e, time.monotonic())


def case_stop_with_work():
    """SIGTERM with two discs being drawn (the most at once) and a kept-alive
    connection idle: no new connection, the idle one closed, both discs
    answered, exit status 0 within 2 s of the last. (Requests still waiting
    for a worker are answered 503 with Retry-After: tests/serve/
    http_server_test.cpp, where a handler can hold the one worker.)"""
    s = Server(jobs=1)
    answers = {}
    threads = [threading.Thread(target=fetch_into, args=(s, slow_disc(i), answers, i)) for i in range(2)]
    for t in threads:
        t.start()
    idle = socket.create_connection((s.host, s.port), timeout=10)
    idle.sendall(b"GET /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
    check(idle.recv(12) == b"HTTP/1.1 200", "the kept-alive connection's first answer")
    time.sleep(0.5)
    check(not answers, f"answered before the signal: {answers}")
    s.proc.send_signal(signal.SIGTERM)
    time.sleep(0.3)
    try:
        socket.create_connection((s.host, s.port), timeout=2).close()
        check(False, "a connection accepted after SIGTERM")
    except ConnectionRefusedError:
        pass
    idle.settimeout(2)
    try:
        while idle.recv(65536):
            pass
    except socket.timeout:
        check(False, "the idle connection is still open after SIGTERM")
    idle.close()
    for t in threads:
        t.join(60)
    status = s.proc.wait(timeout=30)
    exited = time.monotonic()
    log = s.proc.stderr.read()
    check(status == 0, f"exit status {status} after SIGTERM: {log}")
    for i in range(2):
        check(answers[i][0] == 200 and answers[i][2].startswith(b"\x89PNG"), f"disc {i}: {answers[i][:2]}")
    last = max(answers[i][3] for i in range(2))
    check(exited - last < 2, f"exit {exited - last:.2f} s after the last answer")
    check(log.count('" 200 ') == 3, log)


def case_second_signal():
    """A second SIGTERM or SIGINT while a request runs ends the server at
    once, with the status a shell gives a process ended by it."""
    for sig, want in [(signal.SIGTERM, 143), (signal.SIGINT, 130)]:
        s = Server("--quiet", jobs=1)
        answers = {}
        t = threading.Thread(target=fetch_into, args=(s, slow_disc(0), answers, 0))
        t.start()
        time.sleep(0.5)
        s.proc.send_signal(sig)
        time.sleep(0.3)
        check(s.proc.poll() is None and not answers, f"{sig.name}: the first signal did not wait for the request")
        s.proc.send_signal(sig)
        second = time.monotonic()
        status = s.proc.wait(timeout=20)
        elapsed = time.monotonic() - second
        t.join(20)
        check(status == want and elapsed < 1, f"{sig.name} twice: exit status {status} after {elapsed:.2f} s")
        check(not isinstance(answers[0][0], int), f"{sig.name} twice: the request was still answered")
        s.proc.stderr.read()


def case_hangup():
    """SIGHUP during a request: the answer is complete and the server goes on."""
    s = Server("--quiet", jobs=1)
    answers = {}
    t = threading.Thread(target=fetch_into, args=(s, slow_disc(0), answers, 0))
    t.start()
    time.sleep(0.5)
    s.proc.send_signal(signal.SIGHUP)
    t.join(60)
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "disc.png")
        cli("disc", "v2012", "--site", "21.30,-157.8583", "--format", "png", "--width", "10000", "-o", out)
        with open(out, "rb") as f:
            check(answers[0][0] == 200 and answers[0][2] == f.read(), f"after SIGHUP: {answers[0][:2]}")
    check(s.proc.poll() is None, f"SIGHUP ended the server: {s.proc.poll()}")
    status, _, _ = s.get("/api/transits")
    check(status == 200, f"after SIGHUP: {status}")
    s.stop()


# Cases that start their servers themselves.
OWN_SERVERS = {"listen_addresses", "stop_with_work", "second_signal", "hangup", "probes", "forwarded_clients",
               "build_caching"}


def version():
    return cli("--version").decode().split()[-1]


def prometheus_samples(text):
    """{(name, frozenset of labels): value} of an exposition, read by
    python3-prometheus-client's parser where it is installed, else by the
    plain reading of its lines."""
    try:
        from prometheus_client.parser import text_string_to_metric_families
    except ImportError:
        print("SKIP the parse of /metrics by python3-prometheus-client: not installed (scripts/deps.sh test)")
        samples = {}
        for line in text.splitlines():
            if line and not line.startswith("#"):
                series, value = line.rsplit(" ", 1)
                name, _, labels = series.partition("{")
                pairs = re.findall(r'(\w+)="([^"]*)"', labels)
                samples[(name, frozenset(pairs))] = float(value)
        return samples
    return {(x.name, frozenset(x.labels.items())): x.value
            for family in text_string_to_metric_families(text) for x in family.samples}


def case_probes():
    """/healthz and /metrics: their answers by the API document, the counts
    of the requests made, out of the access log; during --drain /healthz 503
    while the rest is served, then a clean stop."""
    s = Server("--drain", "2")
    for _ in range(3):
        s.get("/api/transits")
    s.get("/api/nowhere")
    status, headers, body = s.get("/healthz")
    check(status == 200 and json.loads(body) == {"status": "ok", "version": version()}, f"/healthz {status} {body}")
    check(response_problem("/healthz", status, headers, body) == "", response_problem("/healthz", status, headers, body))
    check(headers["Cache-Control"] == "no-store", headers)
    status, headers, body = s.get("/metrics")
    check(status == 200 and headers["Content-Type"].startswith("text/plain; version=0.0.4"), f"/metrics {headers}")
    check(response_problem("/metrics", status, headers, body) == "", response_problem("/metrics", status, headers, body))
    samples = prometheus_samples(body.decode())
    requests = lambda endpoint, st: samples.get(("transit_http_requests_total",
                                                 frozenset({("endpoint", endpoint), ("status", st)})))
    check(requests("/api/transits", "200") == 3, f"transits counted {requests('/api/transits', '200')}")
    check(requests("other", "404") == 1, f"the unknown path counted {requests('other', '404')}")
    check(requests("/healthz", "200") == 1, "the probe not counted")
    check(samples.get(("transit_http_request_duration_seconds_count", frozenset({("endpoint", "/api/transits")}))) == 3,
          "the latency of the transits not counted thrice")
    check(samples.get(("transit_http_request_duration_seconds_bucket",
                       frozenset({("endpoint", "/api/transits"), ("le", "+Inf")}))) == 3, "no +Inf bucket of 3")
    rss = samples.get(("process_resident_memory_bytes", frozenset()))
    check(rss and abs(rss / 1024 - resident_kb(s.proc.pid)) < 0.5 * resident_kb(s.proc.pid), f"resident {rss}")
    for name in ("transit_requests_queued", "transit_requests_running", "transit_map_cache_hits_total",
                 "transit_map_cache_misses_total", "transit_map_requests_in_flight", "transit_stopping"):
        check((name, frozenset()) in samples, f"{name} missing")
    check(samples[("transit_stopping", frozenset())] == 0, "stopping before the signal")
    s.proc.send_signal(signal.SIGTERM)
    time.sleep(0.3)
    status, _, body = s.get("/healthz")
    check(status == 503 and json.loads(body) == {"error": "the server is stopping"},
          f"/healthz while draining: {status} {body}")
    status, _, _ = s.get("/api/transits")
    check(status == 200, f"/api/transits while draining: {status}")
    check(s.proc.wait(timeout=20) == 0, "exit status after the drain")
    log = s.proc.stderr.read()
    check('127.0.0.1 "GET /api/transits" 200 ' in log and "/healthz" not in log and "/metrics" not in log, log)


def case_forwarded_clients():
    """The client named by X-Forwarded-For or Forwarded in the access log
    from a trusted proxy alone; a --trust-proxy that is no address refused."""
    xff = {"X-Forwarded-For": "6.6.6.6, 203.0.113.5"}
    s = Server("--trust-proxy", "10.9.9.9,::1", "--trust-proxy", "127.0.0.1")
    s.get("/api/transits", xff)
    s.get("/api/transits", {"Forwarded": 'for="[2001:db8::5]:4711";proto=http'})
    s.stop()
    check('203.0.113.5 "GET /api/transits" 200 ' in s.log and '2001:db8::5 "GET /api/transits" 200 ' in s.log,
          s.log)
    s = Server("--trust-proxy", "10.9.9.9")
    s.get("/api/transits", xff)
    s.stop()
    check('127.0.0.1 "GET /api/transits" 200 ' in s.log and "203.0.113.5" not in s.log, s.log)
    r = subprocess.run([TRANSIT, "serve", "--trust-proxy", "proxy.example"], capture_output=True, text=True, timeout=20)
    check(r.returncode == 2 and '"proxy.example" is not an IP address' in r.stderr, f"{r.returncode} {r.stderr}")


def case_build_caching():
    """What one build always answers alike is kept a year (immutable), with
    an ETag naming the build: the same bytes and ETags from two processes;
    a URL naming another build is not kept; reports a short time; the page
    relative and naming its build."""
    a, b = Server("--quiet"), Server("--quiet")
    v = version()
    here = "transit=v2012&lat=21.3&lon=-157.8"
    immutable = "public, max-age=31536000, immutable"
    for path, caching in [("/api/map?transit=v2012&format=svg&v=" + v, immutable),
                          ("/api/map?transit=v2012&format=geojson", immutable),
                          ("/api/map?transit=v2012&format=png&v=" + v, immutable),
                          (f"/api/disc?{here}&format=svg&v={v}", immutable),
                          ("/api/locate?lat=10&lon=20", immutable),
                          (f"/api/map_places?limit=300&v={v}", immutable),
                          (f"/api/report?{here}", "public, max-age=300"),
                          ("/api/transits", "public, max-age=300"),
                          ("/api/map?transit=v2012&format=svg&v=0.0-another", "no-store"),
                          (f"/api/disc?{here}&format=svg&v=0.0-another", "no-store")]:
        for zipped in ({}, {"Accept-Encoding": "gzip"}):
            sa, ha, ba = a.get(path, zipped)
            sb, hb, bb = b.get(path, zipped)
            check(sa == sb == 200 and ba == bb, f"{path} {zipped}: {sa} {sb}, bodies alike: {ba == bb}")
            check(ha["ETag"] == hb["ETag"] and ha["ETag"].startswith(f'"{v}-'), f"{path}: {ha['ETag']} {hb['ETag']}")
            check(ha["Cache-Control"] == caching, f"{path}: {ha['Cache-Control']}, not {caching}")
    status, headers, page = a.get("/")
    check(headers["Cache-Control"] == "no-cache" and f'data-build="{v}"'.encode() in page, "the page's build")
    check(not re.search(rb"""["'`]/api/""", page), "an absolute /api/ URL in the page")
    a.stop()
    b.stop()


def case_busy_maps(s):
    """Two maps are drawn at once: beyond them a 503 with Retry-After and a
    JSON error that says to retry, and the same map later drawn; a map
    whose client has gone is given up, so that it holds no place."""
    answers = {}

    def fetch(grid):
        answers[grid] = s.get(f"/api/map?transit=v2012&format=png&grid={grid}")

    grids = ["0.1", "0.11", "0.12", "0.13"]
    threads = [threading.Thread(target=fetch, args=(g,)) for g in grids]
    for t in threads:
        t.start()
    for t in threads:
        t.join(60)
    statuses = sorted(answers[g][0] for g in grids)
    check(statuses == [200, 200, 503, 503], f"four maps at once: {statuses}")
    for g in grids:
        status, headers, body = answers[g]
        if status != 503:
            continue
        check(headers.get("Retry-After", "").isdigit(), headers)
        check("retry" in json.loads(body)["error"], body)
        status, _, _ = s.get(f"/api/map?transit=v2012&format=png&grid={g}")
        check(status == 200, f"grid {g} retried: {status}")

    # Two maps asked for and their connections closed at once: given up
    # within moments, while drawn they would still fill both places.
    for grid in ["0.1", "0.11"]:
        with socket.create_connection(("127.0.0.1", s.port)) as c:
            c.sendall(f"GET /api/map?transit=m2032&grid={grid} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
    time.sleep(0.25)
    status, _, body = s.get("/api/map?transit=m2016&grid=0.5")
    check(status == 200, f"a map beside two given up: {status} {body[:200]}")


def case_maps_beside_the_rest(s):
    """30 distinct uncached maps asked for at once (grids the cache cannot
    share) hold no other request back: the list of transits is answered
    within 100 ms while they are drawn or refused. The maps' clients send
    their requests on raw sockets and read nothing meanwhile, so that the
    time measured is the server's, not this script's."""
    held = []
    for i in range(30):
        c = socket.create_connection(("127.0.0.1", s.port))
        c.sendall(f"GET /api/map?transit=m2032&grid=0.1{i:03d}1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
        held.append(c)
    time.sleep(0.3)
    took = []
    for _ in range(5):
        # Not through s.get, whose check of the body against the API
        # document takes longer than the answer.
        start = time.monotonic()
        with urllib.request.urlopen(s.url.rstrip("/") + "/api/transits", timeout=60) as r:
            status = r.status
            r.read()
        took.append(time.monotonic() - start)
        check(status == 200, f"/api/transits beside 30 maps: {status}")
    answers = []
    for c in held:
        c.settimeout(60)
        answers.append(c.recv(12)[9:12])
        c.close()
    # The median: one answer may meet a core taken by another test of the run.
    median = sorted(took)[len(took) // 2]
    check(median < 0.1, f"/api/transits took {median * 1000:.0f} ms (median of {took}) beside 30 uncached maps")
    check(set(answers) <= {b"200", b"429", b"503"} and len(set(answers)) > 1, f"the maps' answers: {sorted(set(answers))}")


def case_gone_clients(s):
    """2,048 costly requests whose clients close at once: the work for them is
    dropped or given up, so that a request from another client is answered
    within seconds rather than after 2,048 discs (each of them seconds of a
    core's work). The bound leaves room for a machine busy with the rest of
    the run."""
    own_descriptors(2048)
    disc = b"GET /api/disc?transit=v2012&lat=10&lon=10&width=10000&format=png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
    held = connections(s.port, 2048, disc)
    for c in held:
        c.close()
    # Not through s.get, whose check of the body against the API document
    # takes longer than the answer.
    start = time.monotonic()
    with urllib.request.urlopen(s.url.rstrip("/") + "/api/transits", timeout=60) as r:
        status = r.status
        r.read()
    elapsed = time.monotonic() - start
    check(status == 200 and elapsed < 5, f"/api/transits after 2,048 gone clients: {status} in {elapsed:.2f} s")
    # The discs' slots come free: one more is drawn (after at most the two
    # that may have started before their clients were seen to go).
    deadline = time.monotonic() + 30
    while True:
        status, headers, _ = s.get("/api/disc?transit=v2012&lat=10&lon=10&format=png")
        if status != 503 or time.monotonic() > deadline:
            break
        time.sleep(int(headers.get("Retry-After", "1")))
    check(status == 200, f"a disc after the gone clients: {status}")


def case_idle_connections(s):
    """More idle connections than the server may hold (its descriptors are
    256): a new client is still served, in place of the one idle longest."""
    idle = connections(s.port, 400)
    time.sleep(0.5)
    # Within the request timeout (10 s), after which idle connections go
    # by themselves.
    start = time.monotonic()
    status, _, _ = s.get("/api/transits")
    elapsed = time.monotonic() - start
    check(status == 200 and elapsed < 3, f"a new client beside 400 idle connections: {status} in {elapsed:.2f} s")
    # The oldest were closed to make room, the newest are still open.
    idle[0].settimeout(5)
    check(idle[0].recv(1) == b"", "the connection idle the longest is still open")
    idle[-1].sendall(b"GET /api/transits HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
    idle[-1].settimeout(10)
    check(idle[-1].recv(12).startswith(b"HTTP/1.1 200"), "the newest idle connection was not served")
    for c in idle:
        c.close()


def case_descriptors_exhausted(s):
    """Descriptors run out under the server (its limit lowered beneath the
    connections it holds): accepting is paused and retried, the CPU stays
    idle, and the failure is said once."""
    held = connections(s.port, 150)
    time.sleep(0.5)
    resource.prlimit(s.proc.pid, resource.RLIMIT_NOFILE, (64, 64))
    held += connections(s.port, 300)
    time.sleep(0.5)
    before = cpu_seconds(s.proc.pid)
    time.sleep(1)
    used = cpu_seconds(s.proc.pid) - before
    check(used < 0.2, f"{used:.2f} s of CPU in 1 s while connections wait to be accepted")
    for c in held:
        c.close()
    s.stop()
    check(s.log.count("cannot accept a connection") == 1, s.log)


def case_slow_readers(s):
    """1,000 clients that do not read a kept 1.7 MB map: its body is held
    once between them, not once for each."""
    own_descriptors(1000)
    path = "/api/map?transit=v2012"
    status, _, body = s.get(path)
    check(status == 200 and len(body) > 1_000_000, f"{path}: {status}, {len(body)} bytes")
    request = f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode()
    readers = connections(s.port, 1000, request, rcvbuf=4096)
    # Time for every request to be read and its answer begun.
    time.sleep(3)
    rss = resident_kb(s.proc.pid)
    check(rss < 300_000, f"resident memory {rss} kB with 1,000 slow readers of a {len(body)}-byte map")
    status, _, _ = s.get("/api/transits")
    check(status == 200, f"beside the slow readers: {status}")
    for c in readers:
        c.close()


def main():
    case = sys.argv[2]
    if case in OWN_SERVERS:
        globals()["case_" + case]()
        pending_report()
        return
    nofile = {"idle_connections": (256, 256), "descriptors_exhausted": (256, 256)}.get(case)
    s = Server("--quiet", nofile=nofile) if case != "access_log" else Server(nofile=(512, 4096))
    if case == "access_log":
        s.get("/api/transits")
        s.stop()
        check('127.0.0.1 "GET /api/transits" 200 ' in s.log, s.log)
        # The soft limit on open files raised to the hard one, and said.
        check("the limit on open files raised from 512 to 4096: at most 3808 connections at once" in s.log, s.log)
        return
    if jsonschema is None:
        print("SKIP the answers' check against the API document: python3-jsonschema is not installed "
              "(scripts/deps.sh test)")
    globals()["case_" + case](s)
    if case not in ("stop_after_in_flight", "descriptors_exhausted"):
        s.stop()
    pending_report()


if __name__ == "__main__":
    main()
