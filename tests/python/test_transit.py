"""The module against the command line: the same input gives the same output, digit for digit."""
import math
import os
import random
import subprocess
import sys
import threading

import numpy as np
import pytest

from conftest import assert_rows_equal, csv_rows, pd, run_cli, transit

README_SITES = [(52.5, 13.4, 34), (51.5074, -0.1278, 0), (48.85341, 2.3488, 42), (-33.92, 151.2, 0), (0, 0, 0)]


def site_args(sites):
    args = []
    for s in sites:
        args += ["--site", ",".join(repr(float(x)) for x in s)]
    return args


def test_version_is_the_command_lines():
    out, _, _ = run_cli("--version")
    assert out.split() == ["transit", transit.__version__]


@pytest.mark.parametrize("planet,start,end", [(None, None, None), ("venus", 2000, 2200), ("mercury", -100, 100)])
def test_transits_are_the_list(planet, start, end):
    args = ["list", "--format", "csv"]
    if planet:
        args += ["--planet", planet]
    if start is not None:
        args += ["--from", str(start), "--to", str(end)]
    out, _, _ = run_cli(*args)
    frame = transit.transits(planet, start, end)
    assert_rows_equal(frame, csv_rows(out))
    if planet is None:
        v2012 = frame[frame.code == "v2012"].iloc[0]
        assert v2012.contact_i_time == pd.Timestamp("2012-06-05T22:09:37.0Z")
        assert frame[frame.code == "m-4991"].iloc[0].greatest_time is pd.NaT


@pytest.mark.parametrize("code", ["m16", "v2012", "v2854", "v1518", "v-4914", "m2019"])
def test_report_of_the_readme_sites_is_the_csv(code):
    out, _, _ = run_cli("report", code, "--format", "csv", *site_args(README_SITES))
    lat, lon, h = (np.array(c, dtype=float) for c in zip(*README_SITES))
    frame = transit.report(code, lat, lon, h)
    assert_rows_equal(frame, csv_rows(out))
    assert frame.site.tolist() == [i for i in range(len(README_SITES)) for _ in range(5)]


def test_report_options_are_the_command_lines():
    args = ["--tz", "LMT", "--min-altitude", "10", "--delta-t", "69.2"]
    out, _, _ = run_cli("report", "m16", "--format", "csv", *args, *site_args(README_SITES[:2]))
    frame = transit.report("m16", [52.5, 51.5074], [13.4, -0.1278], [34, 0], tz="LMT", min_altitude=10,
                           delta_t=69.2)
    assert_rows_equal(frame, csv_rows(out))


def test_a_thousand_random_sites_are_the_sites_file(tmp_path):
    rng = random.Random(2016)
    sites = [(round(rng.uniform(-90, 90), 6), round(rng.uniform(-180, 180), 6), rng.randint(-100, 4000))
             for _ in range(1000)]
    path = tmp_path / "sites.csv"
    path.write_text("latitude,longitude,height\n" + "".join(f"{a},{o},{h}\n" for a, o, h in sites))
    out, _, _ = run_cli("report", "v2012", "--format", "csv", "--sites", str(path))
    frame = transit.report("v2012", *map(np.array, zip(*sites)))
    assert_rows_equal(frame, csv_rows(out))
    from_file = transit.report("v2012", sites=pd.read_csv(path))
    assert_rows_equal(from_file, csv_rows(out))


def test_places_by_name_and_a_sites_frame_with_names():
    out, err, _ = run_cli("report", "m16", "--format", "csv", "--site", "Paris", "--site", "Tokyo")
    frame = transit.report("m16", ["Paris", "Tokyo"])
    assert_rows_equal(frame, csv_rows(out))
    assert frame.attrs["notes"] == [line.removeprefix("transit: ") for line in err.splitlines()]
    sites = pd.DataFrame({"name": ["home", "there"], "place": ["Paris", None], "latitude": [None, 52.5],
                          "longitude": [None, 13.4], "height": [None, 34]})
    path_text = "name,place,latitude,longitude,height\nhome,Paris,,,\nthere,,52.5,13.4,34\n"
    out, _, _ = run_cli("report", "m16", "--format", "csv", "--sites", "-", input_text=path_text)
    assert_rows_equal(transit.report("m16", sites=sites), csv_rows(out))


@pytest.mark.parametrize("lat,lon,height,sites", [
    (52.5, [13.4, 0, -70], 0, [(52.5, 13.4, 0), (52.5, 0, 0), (52.5, -70, 0)]),
    ([[10.0], [20.0]], [1.0, 2.0, 3.0], 5, [(10, 1, 5), (10, 2, 5), (10, 3, 5), (20, 1, 5), (20, 2, 5), (20, 3, 5)]),
    (np.float32(30.25), np.int64(7), [0, 100], [(30.25, 7, 0), (30.25, 7, 100)]),
])
def test_broadcasting_is_the_sites_one_by_one(lat, lon, height, sites):
    out, _, _ = run_cli("report", "m16", "--format", "csv", *site_args(sites))
    assert_rows_equal(transit.report("m16", lat, lon, height), csv_rows(out))


def test_bad_sites_are_rows_with_the_command_lines_words():
    lat = [52.5, float("nan"), 91, 10, 0]
    lon = [13.4, 0, 0, float("inf"), 181]
    frame = transit.report("m16", lat, lon)
    good = frame[frame.error_kind == ""]
    assert good.site.tolist() == [0] * 5
    bad = frame[frame.error_kind != ""]
    assert bad.site.tolist() == [1, 2, 3, 4]
    assert (bad.error_kind == "site").all()
    _, err, status = run_cli("report", "m16", "--site", "91,0", "--site", "0,181")
    assert status == 1
    words = [line.split(": ", 2)[2] for line in err.splitlines()]
    assert [bad.error.tolist()[k] for k in (1, 3)] == words
    assert bad.latitude.tolist()[1] == 91
    assert "nan" in bad.error.tolist()[0]


def test_failures_are_typed_with_the_command_lines_words():
    cases = [
        (lambda: transit.report("m2017", 0, 0), transit.NotFound, ["report", "m2017", "--site", "0,0"]),
        (lambda: transit.report("m16", 0, 0, tz="Nowhere/Zone"), transit.UsageError,
         ["report", "m16", "--site", "0,0", "--tz", "Nowhere/Zone"]),
        (lambda: transit.site("91,0"), transit.SiteError, ["disc", "m16", "--site", "91,0", "-o", "/dev/null", "--format", "svg"]),
        (lambda: transit.places("Qxzqxzville"), transit.NotFound, ["places", "Qxzqxzville"]),
    ]
    for call, kind, args in cases:
        with pytest.raises(kind) as e:
            call()
        _, err, _ = run_cli(*args, check=False)
        said = err.splitlines()
        for line in e.value.words.splitlines():
            assert any(s.startswith("transit: ") and s.endswith(line) for s in said), (line, err)
        assert isinstance(e.value, transit.Error)


def test_places_and_site_are_the_command_lines():
    for args, call in [(["Paris", "--limit", "3"], lambda: transit.places("Paris", limit=3)),
                       (["--near", "52.5,13.4", "--limit", "4"], lambda: transit.places(None, near=(52.5, 13.4), limit=4)),
                       (["Springfield, US"], lambda: transit.places("Springfield, US"))]:
        out, _, _ = run_cli("places", *args, "--format", "csv")
        assert_rows_equal(call(), csv_rows(out))
    berlin = transit.site("Berlin")
    assert (berlin["latitude"], berlin["time_zone"]) == (52.52437, "Europe/Berlin")
    assert transit.site((52.5, 13.4, 34)) == transit.site("52.5,13.4,34")
    assert transit.site("52.5,13.4,34")["longitude"] == 13.4


@pytest.mark.parametrize("up,fmt", [("north", "svg"), ("zenith", "svg"), ("north", "png")])
def test_disc_is_the_command_lines_picture(tmp_path, up, fmt):
    path = tmp_path / f"disc.{fmt}"
    run_cli("disc", "m16", "--site", "52.5,13.4,34", "--up", up, "-o", str(path))
    assert transit.disc("m16", (52.5, 13.4, 34), up=up, format=fmt) == path.read_bytes()


def test_eight_threads_at_once_give_each_its_own_report():
    rng = np.random.default_rng(8)
    inputs = [(rng.uniform(-60, 60, 300), rng.uniform(-180, 180, 300)) for _ in range(8)]
    alone = [transit.report("v2012", a, o) for a, o in inputs]
    together = [None] * 8

    def work(k):
        together[k] = transit.report("v2012", *inputs[k])

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, together):
        pd.testing.assert_frame_equal(a, b)


def test_import_without_pandas_gives_lists_of_dicts():
    script = ("import sys; sys.modules['pandas'] = None\n"
              "import transit\n"
              "rows = transit.transits('venus', 2004, 2012)\n"
              "assert [r['code'] for r in rows] == ['v2004', 'v2012'], rows\n"
              "assert rows[0]['delta_t_s'] == 64.6\n"
              "r = transit.report('m16', 52.5, 13.4, 34)\n"
              "assert len(r) == 5 and r[0]['utc'] == '2016-05-09T11:12:07.5Z' and r[0]['sun_up'] is True, r[0]\n"
              "print('ok')\n")
    p = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=os.environ)
    assert p.returncode == 0 and p.stdout.strip() == "ok", p.stderr


@pytest.mark.parametrize("code,step", [("m16", 10), ("v2012", 5), ("v-4914", 10)])
def test_map_grid_is_the_grids_csv(code, step):
    out, _, _ = run_cli("map", code, "--grid", str(step), "--format", "csv", "-o", "-")
    rows = csv_rows(out)
    grid = transit.map_grid(code, step)
    assert_rows_equal(grid, rows)
    assert len(grid) == (180 // step) * (360 // step)
    assert grid.latitude.dtype == np.float64 and grid.latitude.iloc[0] == 90 - step / 2
    # A point of the grid is the report's site there: the same class.
    lat, lon = grid.latitude.iloc[len(grid) // 3], grid.longitude.iloc[len(grid) // 3]
    assert transit.report(code, lat, lon).visibility.iloc[0] == grid.visibility.iloc[len(grid) // 3]


def test_the_example_script_tables_its_twenty_cities(tmp_path):
    script = os.path.join(os.path.dirname(__file__), "..", "..", "doc", "python", "transit_2032.py")
    p = subprocess.run([sys.executable, script, str(tmp_path / "map.png")], capture_output=True, text=True,
                       env=os.environ, cwd=tmp_path)
    assert p.returncode == 0, p.stderr
    lines = p.stdout.splitlines()
    berlin = [line for line in lines if line.startswith("Berlin ")]
    out, _, _ = run_cli("report", "m2032", "--site", "Berlin", "--format", "csv")
    first = csv_rows(out)[0]
    assert len(berlin) == 1 and first["local"] in berlin[0] and first["visibility"] in berlin[0]
    assert sum(1 for line in lines if "2032-11-1" in line) == 20


def zero_sun(tmp_path):
    """The code of an element set without a date whose Sun lies at distance 0: the contacts' solver ends in
    an invalid operation."""
    (tmp_path / "zerosun.bas").write_text("\"ZERO SUN DISTANCE\"\n12, 0, 1\n50, 400, 2, 0.1\n300, -5, 0.3, 0\n"
                                          "-17, -0.01, 0\n10, 15, 0\n-17.05, 0.002, 0\n10.01, 14.99, 0\n0, 0, 0\n"
                                          "0.68, 0, 0\n")
    return str(tmp_path / "zerosun")


def test_faulted_and_refused_sites_keep_their_places_among_the_rows(tmp_path):
    code = zero_sun(tmp_path)
    sites = [(0, 0, 0), (52.5, 13.4, 34)]
    out, _, _ = run_cli("report", code, "--format", "csv", *site_args(sites))
    frame = transit.report(code, [0, 95, 52.5], [0, 0, 13.4], [0, 0, 34])
    computed = frame[frame.error_kind != "site"]
    assert_rows_equal(computed, csv_rows(out))
    assert frame.site.tolist() == [0, 1, 2]
    assert frame.error_kind.tolist() == ["computation_fault", "site", "computation_fault"]
    assert frame.error.iloc[0] == "error 5 (invalid arithmetic operation) at pgm-ctr 40310"
    # A refused site between computed ones: the rows after it move up to follow its one row.
    mixed = transit.report("m16", [52.5, 95, 48.85], [13.4, 0, 2.35])
    assert mixed.site.tolist() == [0] * 5 + [1] + [2] * 5
    out, _, _ = run_cli("report", "m16", "--format", "csv", *site_args([(52.5, 13.4), (48.85, 2.35)]))
    assert_rows_equal(mixed[mixed.site != 1], csv_rows(out))


# A wall of 10 degrees to the east: from London on 2032-11-13 the Sun rises behind it during the transit and
# clears it at about 08:39 UTC, more than an hour after sunrise.
WALL = [(0, 0), (45, 10), (135, 10), (180, 0)]
LONDON = (51.5074, -0.1278, 0)
HORIZON_SITES = [LONDON, (52.5, 13.4, 34), (40.7, -74.0, 10), (-33.92, 151.2, 0)]
FIXTURES = os.path.join(os.path.dirname(__file__), "..", "sites", "fixtures")
HORIZON_COLUMNS = ["horizon_altitude_deg", "sun_clear_of_horizon", "horizon_visible_duration_s", "horizon_intervals"]


def wall_file(tmp_path, name="wall.csv"):
    path = tmp_path / name
    path.write_text("azimuth,altitude\n" + "".join(f"{a},{h}\n" for a, h in WALL))
    return path


@pytest.mark.parametrize("form", ["file", "path", "pairs", "array", "inline"])
def test_report_against_a_horizon_is_the_csv_with_it(tmp_path, form):
    path = wall_file(tmp_path)
    out, _, _ = run_cli("report", "m2032", "--format", "csv", "--horizon", str(path), *site_args(HORIZON_SITES))
    rows = csv_rows(out)
    horizon = {"file": str(path), "path": path, "pairs": WALL, "array": np.array(WALL, dtype=float),
               "inline": ",".join(f"{a}:{h}" for a, h in WALL)}[form]
    lat, lon, h = (np.array(c, dtype=float) for c in zip(*HORIZON_SITES))
    frame = transit.report("m2032", lat, lon, h, horizon=horizon)
    assert_rows_equal(frame, rows)
    assert [c for c in frame.columns if not c.endswith("_time")] == list(rows[0]) + ["site", "error_kind"]
    assert list(rows[0])[-4:] == HORIZON_COLUMNS
    assert str(frame.sun_clear_of_horizon.dtype) == "boolean"
    # The fixture shows the fault it is there for: London's Sun up at greatest transit but I and II behind
    # the wall, and seen for less than the time it is up.
    london = frame[frame.site == 0]
    assert london.sun_clear_of_horizon.tolist() == [False, False, True, True, True]
    assert london.horizon_visible_duration_s.iloc[0] < london.visible_duration_s.iloc[0]
    assert london.horizon_intervals.iloc[0].startswith("2032-11-13T08:39")


def test_a_pvgis_horizon_is_read_as_the_command_line_reads_it():
    for name in ["pvgis_horizon.json", "pvgis_horizon.csv"]:
        path = os.path.join(FIXTURES, name)
        out, _, _ = run_cli("report", "m16", "--format", "csv", "--horizon", path, "--min-altitude", "5",
                            *site_args(README_SITES[:2]))
        frame = transit.report("m16", [52.5, 51.5074], [13.4, -0.1278], [34, 0], horizon=path, min_altitude=5)
        assert_rows_equal(frame, csv_rows(out))


def test_a_sites_horizon_column_is_the_sites_files(tmp_path, monkeypatch):
    # Relative names: the command line takes them from the sites file's directory, the module from the
    # current one; both are the current one here. Many rows, so that the workers share the files' reading.
    wall_file(tmp_path)
    (tmp_path / "low.txt").write_text("az=0 alt=1\naz=120 alt=3\naz=240 alt=0.5\n")
    rows = [("london", *LONDON[:2], "wall.csv"), ("berlin", 52.5, 13.4, ""), ("sydney", -33.92, 151.2, "low.txt"),
            ("nowhere", 40.7, -74.0, "missing.csv")] * 100
    text = "name,latitude,longitude,horizon\n" + "".join(f"{n},{a},{o},{h}\n" for n, a, o, h in rows)
    (tmp_path / "sites.csv").write_text(text)
    monkeypatch.chdir(tmp_path)
    out, err, status = run_cli("report", "m2032", "--format", "csv", "--sites", "sites.csv")
    assert status == 1
    frame = transit.report("m2032", sites=pd.read_csv("sites.csv", keep_default_na=False))
    refused = frame[frame.error_kind != ""]
    assert refused.site.tolist() == list(range(3, 400, 4))
    assert (refused.error_kind == "input").all()
    said = [line.split(": ", 2)[2] for line in err.splitlines()]
    assert refused.error.tolist() == said and said[0] == "horizon profile missing.csv: cannot be read"
    assert_rows_equal(frame[frame.error_kind == ""], csv_rows(out))
    berlin = frame[frame.name == "berlin"]
    assert berlin.horizon_intervals.eq("").all() and berlin.horizon_altitude_deg.isna().all()
    # One skyline for a site: the column's or the argument's, as the command line refuses both.
    with pytest.raises(transit.UsageError) as e:
        transit.report("m2032", sites=pd.read_csv("sites.csv"), horizon=WALL)
    _, err, status = run_cli("report", "m2032", "--sites", "sites.csv", "--horizon", "wall.csv", check=False)
    assert status == 2 and e.value.words.split(": ", 1)[1] in err


def test_no_horizon_leaves_the_frame_as_it_was():
    frame = transit.report("m2032", *zip(*[s[:2] for s in HORIZON_SITES]), horizon=None)
    assert not [c for c in frame.columns if "horizon" in c]
    out, _, _ = run_cli("report", "m2032", "--format", "csv", *site_args([s[:2] for s in HORIZON_SITES]))
    assert [c for c in frame.columns if not c.endswith("_time")] == list(csv_rows(out)[0]) + ["site", "error_kind"]
    assert_rows_equal(frame, csv_rows(out))
    sites = pd.DataFrame({"latitude": [LONDON[0]], "longitude": [LONDON[1]]})
    pd.testing.assert_frame_equal(transit.report("m2032", sites=sites), frame[frame.site == 0])


@pytest.mark.parametrize("kind,args", [
    ("sky", {}),
    ("sky", {"tz": "UTC", "min_altitude": 5, "width": 900}),
    ("sky", {"min_altitude": 0}),
    ("disc", {"up": "zenith"}),
    ("disc", {"width": 700}),
])
def test_pictures_against_a_horizon_are_the_command_lines(tmp_path, kind, args):
    path = wall_file(tmp_path)
    out = tmp_path / f"{kind}.svg"
    options = [x for k, v in args.items() for x in (f"--{k.replace('_', '-')}", str(v))]
    site = ",".join(str(x) for x in LONDON)
    draw = getattr(transit, kind)
    run_cli(kind, "m2032", "--site", site, "-o", str(out), *options)
    assert draw("m2032", LONDON, format="svg", **args) == out.read_bytes()
    run_cli(kind, "m2032", "--site", site, "-o", str(out), "--horizon", str(path), *options)
    with_wall = out.read_bytes()
    assert draw("m2032", LONDON, format="svg", horizon=str(path), **args) == with_wall
    # A profile given as points is named "inline" where a picture names its file, as the server's is: the
    # command line's with a file of that name.
    run_cli(kind, "m2032", "--site", site, "-o", str(out), "--horizon", str(wall_file(tmp_path, "inline")), *options)
    assert draw("m2032", LONDON, format="svg", horizon=np.array(WALL), **args) == out.read_bytes()
    assert draw("m2032", LONDON, format="svg", **args) != with_wall


def test_sky_png_is_the_command_lines(tmp_path):
    out = tmp_path / "sky.png"
    run_cli("sky", "m16", "--site", "52.5,13.4,34", "-o", str(out))
    picture = transit.sky("m16", (52.5, 13.4, 34), format="png")
    assert picture == out.read_bytes() and picture.startswith(b"\x89PNG")


def test_bad_profiles_are_refused_in_the_command_lines_words(tmp_path):
    bad = tmp_path / "bad.csv"
    bad.write_text("azimuth,altitude\n0,1\n90,95\n180,2\n")
    _, err, status = run_cli("report", "m2032", "--site", "0,0", "--horizon", str(bad), check=False)
    assert status != 0
    for call in [lambda: transit.report("m2032", 0, 0, horizon=str(bad)),
                 lambda: transit.disc("m2032", (0, 0), horizon=bad),
                 lambda: transit.sky("m2032", (0, 0), horizon=str(bad))]:
        with pytest.raises(transit.InputError) as e:
            call()
        assert e.value.words == f"{bad}: line 3: altitude 95 is outside -5..90"
        assert err.strip() == "transit: " + e.value.words
    missing = str(tmp_path / "none.csv")
    with pytest.raises(transit.InputError, match="none.csv: cannot be read"):
        transit.report("m2032", 0, 0, horizon=missing)
    for horizon, words in [
        ([(0, 1), (400, 2)], "--horizon: point 2: azimuth 400 is outside 0..360"),
        (np.array([[0, 1], [90, -6.5]]), "--horizon: point 2: altitude -6.5 is outside -5..90"),
        ([(0, 1), (float("nan"), 2)], "--horizon: point 2: azimuth nan is outside 0..360"),
        ([(10, 1)], "--horizon: a horizon needs at least two points at different azimuths"),
        ([], "--horizon: a horizon needs at least two points at different azimuths"),
        ([(0, 1, 2), (90, 2, 3)], "--horizon: needs (azimuth, altitude) pairs"),
        ([(0, 1), (90,)], "--horizon: needs (azimuth, altitude) pairs"),
        ("0:1,90:x", "--horizon: point 2: \"90:x\" is not azimuth:altitude in degrees"),
        ("0:1,361:2", "--horizon: point 2: azimuth 361 is outside 0..360"),
    ]:
        for call in [lambda: transit.report("m2032", 0, 0, horizon=horizon),
                     lambda: transit.sky("m2032", (0, 0), horizon=horizon)]:
            with pytest.raises(transit.UsageError) as e:
                call()
            assert e.value.words == words
    # The NaN compared leaves the floating-point flags raised on this thread: the next report starts clean,
    # reading an element file not read before.
    frame = transit.report(zero_sun(tmp_path), 0, 0)
    assert frame.error_kind.tolist() == ["computation_fault"]


# Before the reform had spread: in 1639 England and Russia reckoned by the Julian calendar, France by the
# Gregorian; Moscow's last contacts fall after its midnight and Tokyo's all do, so that the civil date
# changes from row to row and from the UTC date. Tokyo's tz in the file puts its clock back to UTC.
CIVIL_SITES = [("London", 51.5074, -0.1278, ""), ("Paris", 48.8566, 2.3522, ""), ("Moscow", 55.7558, 37.6173, ""),
               ("Istanbul", 41.0082, 28.9784, ""), ("Tokyo", 35.68, 139.77, ""), ("Tokyo UTC", 35.68, 139.77, "UTC")]
CIVIL_COLUMNS = ["country", "calendar", "civil_date"]


@pytest.mark.parametrize("code", ["v1639", "m1631", "m1753"])
@pytest.mark.parametrize("form", ["arrays", "sites", "places"])
def test_civil_calendar_is_the_csvs_with_it(tmp_path, code, form):
    if form == "places":
        names = ["London", "Paris", "Moscow", "Istanbul", "Tokyo"]
        out, _, _ = run_cli("report", code, "--format", "csv", "--calendar", "civil",
                            *[a for n in names for a in ("--site", n)])
        frame = transit.report(code, names, calendar="civil")
    else:
        sites = CIVIL_SITES if form == "sites" else [s for s in CIVIL_SITES if not s[3]]
        path = tmp_path / "sites.csv"
        path.write_text("name,latitude,longitude,tz\n" + "".join(f"{n},{a},{o},{z}\n" for n, a, o, z in sites))
        out, _, _ = run_cli("report", code, "--format", "csv", "--calendar", "civil", "--sites", str(path))
        if form == "sites":
            frame = transit.report(code, sites=pd.read_csv(path, keep_default_na=False), calendar="civil")
        else:
            frame = transit.report(code, *map(np.array, list(zip(*sites))[1:3]), names=[s[0] for s in sites],
                                   calendar="civil")
    rows = csv_rows(out)
    assert_rows_equal(frame, rows)
    assert [c for c in frame.columns if not c.endswith("_time")] == list(rows[0]) + ["site", "error_kind"]
    assert list(rows[0])[-3:] == CIVIL_COLUMNS
    if code == "v1639":
        by_site = frame.groupby("site")
        assert by_site.calendar.first().tolist()[:4] == ["julian", "gregorian", "julian", "gregorian"]
        assert by_site.civil_date.first().tolist()[:5] == ["1639-11-24", "1639-12-04", "1639-11-24", "1639-12-04",
                                                          "1639-12-05"]
        assert frame[frame.site == 2].civil_date.tolist() == ["1639-11-24"] * 3 + ["1639-11-25"] * 2
        if form == "sites":
            assert frame[frame.site == 5].civil_date.eq("1639-12-04").all()


def test_civil_calendar_of_faulted_sites_and_unknown_dates_is_the_csvs(tmp_path):
    # No dates and a fault: the country alone, on the fault's row.
    code = zero_sun(tmp_path)
    out, _, _ = run_cli("report", code, "--format", "csv", "--calendar", "civil", *site_args([(52.5, 13.4, 34)]))
    frame = transit.report(code, 52.5, 13.4, 34, calendar="civil")
    assert_rows_equal(frame, csv_rows(out))
    assert frame[CIVIL_COLUMNS].values.tolist() == [["DE", "", ""]]


def test_the_astronomical_calendar_leaves_the_frame_as_it_was():
    lat, lon = (np.array(c) for c in list(zip(*CIVIL_SITES))[1:3])
    frame = transit.report("v1639", lat, lon)
    assert not set(CIVIL_COLUMNS) & set(frame.columns)
    out, _, _ = run_cli("report", "v1639", "--format", "csv", *site_args([s[1:3] for s in CIVIL_SITES]))
    assert_rows_equal(frame, csv_rows(out))
    pd.testing.assert_frame_equal(transit.report("v1639", lat, lon, calendar="Astronomical"), frame)
    civil = transit.report("v1639", lat, lon, calendar="civil")
    pd.testing.assert_frame_equal(civil.drop(columns=CIVIL_COLUMNS), frame)


@pytest.mark.parametrize("calendar", ["julian", "", "civil dates", None])
def test_a_bad_calendar_is_refused_in_the_command_lines_words(calendar):
    with pytest.raises(transit.UsageError) as e:
        transit.report("v1639", 51.5, 0, calendar=calendar)
    _, err, status = run_cli("report", "v1639", "--site", "51.5,0", "--calendar", str(calendar), check=False)
    assert status == 2
    assert err.splitlines()[0] == "transit: " + e.value.words
    assert e.value.words.startswith("--calendar: ")
