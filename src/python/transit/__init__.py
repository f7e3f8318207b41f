"""Local circumstances of the transits of Mercury and Venus.

The numbers are those of the ``transit`` command line, digit for digit: the
same libraries compute them and the same formatter writes them.

Conventions: angles in degrees, latitudes north positive, longitudes EAST
positive (``longitude_west`` gives the element files' west-positive form);
heights in metres above sea level; Delta-T and durations in seconds;
distances between the centres of planet and Sun in arcseconds; position
angles from north through east; the Sun's altitude with refraction. Times
are UTC as ISO 8601 text (the command line's), and for the years that
numpy's datetime64[ns] holds (1678 to 2261) also as datetimes in UTC; years
before 1 are astronomical (0 is 1 BCE) and dates before 1582-10-15 are
Julian. A horizon profile (``horizon=`` of :func:`report`, :func:`disc` and :func:`sky`) gives the skyline's
apparent altitude in degrees at azimuths in degrees from north through east.

Failures raise :class:`Error` subclasses with the command line's words:
:class:`UsageError`, :class:`NotFound`, :class:`SiteError`,
:class:`ComputationFault`, :class:`InputError`.
"""
import math
import os

from . import _transit
from ._transit import (ComputationFault, Error, InputError, NotFound, OutputError, SiteError,  # noqa: F401
                       UsageError)

__version__ = _transit.__version__
__all__ = ["transits", "report", "map_grid", "places", "site", "disc", "sky", "Error", "UsageError", "NotFound", "SiteError",
           "ComputationFault", "InputError", "OutputError", "__version__"]


def _data_root():
    """The directory whose data/KIND (installed package) or ../share/transit/KIND holds the shipped data:
    the package's own directory when it carries data/, else the build tree above <build>/python/transit."""
    here = os.path.dirname(os.path.abspath(__file__))
    if os.path.isdir(os.path.join(here, "data", "elements")):
        return here
    return os.path.dirname(os.path.dirname(here))


_transit.configure(_data_root())

try:
    import pandas as _pd
except ImportError:
    _pd = None
try:
    import numpy as _np
except ImportError:
    _np = None

_REPORT_FLAGS = ["sun_up", "converged", "sun_clear_of_horizon"]
_LIST_NUMBERS = ["delta_t_s", "delta_t_sigma_s", "least_distance_arcsec"]
_LIST_TIMES = ["contact_i", "contact_ii", "greatest", "contact_iii", "contact_iv"]
_GRID_NUMBERS = ["latitude", "longitude"]
_GRID_TIMES = ["contact_i", "contact_ii", "greatest", "contact_iii", "contact_iv"]
_PLACES_NUMBERS = ["latitude", "longitude", "height", "population", "distance_km"]


def _frame(columns, times=(), notes=()):
    """A DataFrame of (name, values) pairs, flags (int8: 1, 0, -1 for none) as nullable booleans, int64
    nanoseconds named ``<name>_time`` as datetimes in UTC and `times` parsed as such beside them; without
    pandas a list of dicts, without the datetimes."""
    if _pd is None:
        names, values = [], []
        for n, v in columns:
            if n.endswith("_time"):
                continue
            if n in _REPORT_FLAGS and _np is not None and getattr(v, "dtype", None) == _np.int8:
                v = [None if x < 0 else bool(x) for x in v.tolist()]
            elif hasattr(v, "tolist"):
                v = v.tolist()
            names.append(n)
            values.append(v)
        return [dict(zip(names, r)) for r in zip(*values)]
    data = {}
    for name, values in columns:
        if name in _REPORT_FLAGS:
            values = _pd.arrays.BooleanArray(values > 0, values < 0)
        elif name.endswith("_time") and values.dtype == _np.int64:
            values = _pd.arrays.DatetimeArray(values.view("M8[ns]"), dtype=_pd.DatetimeTZDtype(tz="UTC"))
        elif name == "site":
            values = values.astype("int64", copy=False)
        data[name] = values
        if name in times:
            data[name + "_time"] = _pd.to_datetime(_pd.Series(values, dtype=object).where(
                _pd.Series(values, dtype=object).str.match(r"^(1[6-9]|2[0-2])\d\d-.*Z$"), None),
                utc=True, errors="coerce")
    frame = _pd.DataFrame(data, copy=False)
    frame.attrs["notes"] = list(notes)
    return frame


def _report_frame(columns, notes):
    """The report's columns as a DataFrame, each datetime column beside its text."""
    if _pd is None:
        return _frame(columns)
    arrays = dict(columns)
    ordered = []
    for name, values in columns:
        if name.endswith("_time"):
            continue
        ordered.append((name, values))
        if name + "_time" in arrays:
            ordered.append((name + "_time", arrays[name + "_time"]))
    return _frame(ordered, (), notes)


def _csv_frame(text, numbers, times, notes=()):
    return _frame(_transit.csv_columns(text.decode("utf-8"), numbers, []), times, notes)


def transits(planet=None, start=None, end=None):
    """The shipped transits (``transit list --format csv``): `planet` "mercury" or "venus" (None for both),
    `start` and `end` the first and last year (astronomical numbering: 0 is 1 BCE)."""
    text, notes = _transit.list_csv(planet, None if start is None else str(int(start)),
                                    None if end is None else str(int(end)))
    return _csv_frame(text, _LIST_NUMBERS, _LIST_TIMES, notes)


def _plain(value):
    """A parameter's number as the command line's text (a plain decimal)."""
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    return format(float(value), "f").rstrip("0").rstrip(".") if math.isfinite(float(value)) else str(value)


def _column(frame, names, n, default):
    for name in names:
        for c in frame.columns:
            if str(c).strip().lower() == name:
                values = frame[c]
                if values.dtype.kind in "fiu":
                    numbers = values.to_numpy(dtype=float)
                    if not _np.isnan(numbers).any():
                        return numbers
                    # An empty cell is an empty field, as in a sites file.
                    return ["" if math.isnan(v) else v for v in numbers.tolist()]
                return [None if (v is None or (isinstance(v, float) and math.isnan(v))) else str(v) for v in values]
    return default(n)


def _horizon(horizon):
    """A horizon profile as the module takes it: a path (str or path-like) of a horizon file, ("inline",
    "az:alt,...") or ("points", array of (azimuth, altitude) rows). A str that names no file but holds a colon
    is the inline text."""
    if horizon is None:
        return None
    if isinstance(horizon, os.PathLike):
        return os.fspath(horizon)
    if isinstance(horizon, bytes):
        return os.fsdecode(horizon)
    if isinstance(horizon, str):
        if ":" in horizon and not os.path.exists(horizon):
            return ("inline", horizon)
        return horizon
    if _np is None:
        raise UsageError("numpy is needed for a horizon given as points")
    try:
        points = _np.asarray(horizon, dtype=float)
    except (TypeError, ValueError):
        return ("points", horizon)  # refused by the module, in its words
    if points.size == 0:
        points = points.reshape(0, 2)
    return ("points", points)


def _has_column(frame, name):
    return any(str(c).strip().lower() == name for c in frame.columns)


def report(code, lat=None, lon=None, height=0, *, sites=None, names=None, tz=None, min_altitude=0, delta_t=None,
           horizon=None, calendar="astronomical", jobs=0):
    """The report of the transit `code` (``transit report CODE --format csv``) for many sites at once.

    The sites: `lat`, `lon` (degrees, north and east positive) and `height` (metres above sea level) as
    scalars or arrays, broadcast against each other; or `lat` alone as a place name or a list of place
    names ("Paris", "Paris, Texas"); or `sites`, a DataFrame with a sites file's columns (name, latitude,
    longitude or place, height, tz). `names` names the sites. `tz` is the clock of the local times (an
    IANA zone, "UTC+09:30", "LMT", "LAT"; None for each site's own zone), `min_altitude` the Sun's
    altitude in degrees above which it counts as up, `delta_t` seconds replacing the element file's
    Delta-T, `jobs` the threads (0: one per core, less one for the calling thread).

    `horizon` is a horizon profile for every site (``--horizon``): the path of a horizon file in any form
    the command line reads (a table of azimuth and altitude, PVGIS CSV or JSON); a sequence of
    (azimuth, altitude) pairs or an array of two columns; or the text "az:alt,az:alt,...". Azimuths are
    degrees from north through east (0 to 360), altitudes the skyline's apparent altitude in degrees
    (refraction included, -5 to 90), joined by straight lines around the circle; at least two points at
    different azimuths. With `sites`, a ``horizon`` column instead names each site's horizon file, as in
    a sites file (an empty field for the flat horizon); not both. A file that cannot be read raises
    :class:`InputError` with the reader's words, the file and line named; a profile given here that is
    refused raises :class:`UsageError` naming the point ("--horizon: point 3: azimuth 400 is outside
    0..360"); a site whose own file is refused is one row with its ``error``.

    Returns one row per site and event (I, II, greatest, III, IV) with the CSV's columns in its order:
    times as ISO 8601 text (``utc`` ending in Z, ``local`` with its offset), ``distance_arcsec`` (D,
    arcseconds), ``position_angle_deg`` and ``vertex_angle_deg`` (degrees from north through east),
    ``sun_altitude_deg`` (refracted) and ``sun_azimuth_deg`` (from north through east), durations in
    seconds, every number the double its CSV text reads as; plus ``site`` (the site's index from 0),
    ``error_kind`` and ``utc_time``/``sunrise_time``/``sunset_time`` (datetime64[ns, UTC], NaT outside
    1677-09-22..2262-04-11 or where the text is empty). A site that is refused or whose computation
    faults is one row with its ``error``. The command line's notes are in ``frame.attrs["notes"]``.

    `calendar` (``--calendar``) is "astronomical", the dates of the index alone (Julian before 1582-10-15,
    Gregorian from it), or "civil": after ``visible_duration_s`` the CSV's columns ``country`` (the site's
    ISO 3166 code, of its place or of the nearest one), ``calendar`` ("julian" or "gregorian": the calendar
    the country reckoned by at the event) and ``civil_date`` (the event's day on the site's clock in that
    calendar, YYYY-MM-DD; empty where the event has no time or the dates are unknown). Any other value
    raises :class:`UsageError` in the command line's words.

    Against a horizon profile the rows end with the CSV's horizon columns: ``horizon_altitude_deg`` (the
    skyline's altitude at the Sun's azimuth at the event, degrees), ``sun_clear_of_horizon`` (nullable
    boolean: the Sun above it), ``horizon_visible_duration_s`` (the site's seconds of the transit with the
    Sun clear of it) and ``horizon_intervals`` (those intervals as "from/to" in UTC, separated by ";").
    """
    hz = None
    if sites is not None:
        n = len(sites)
        empty = lambda k: [""] * k  # noqa: E731
        sn = _column(sites, ["name"], n, empty)
        la = _column(sites, ["latitude", "lat"], n, empty)
        lo = _column(sites, ["longitude", "lon", "long", "lng"], n, empty)
        he = _column(sites, ["height", "elevation", "altitude", "alt", "ele"], n, empty)
        pl = _column(sites, ["place"], n, empty)
        zo = _column(sites, ["tz", "timezone", "time zone"], n, empty)
        pl = ["" if p is None else p for p in pl]
        zo = ["" if z is None else z for z in zo]
        if _has_column(sites, "horizon"):
            hz = ["" if h is None else str(h).strip() for h in _column(sites, ["horizon"], n, empty)]
    elif isinstance(lat, str) or (lon is None and lat is not None and all(isinstance(x, str) for x in lat)):
        pl = [lat] if isinstance(lat, str) else list(lat)
        n = len(pl)
        la = lo = sn = zo = None
        he = None if height == 0 else [_plain(h) for h in _np.broadcast_to(height, (n,))]
    else:
        if _np is None:
            raise UsageError("numpy is needed for sites given as numbers")
        la, lo, he = (a.astype(float).ravel() for a in _np.broadcast_arrays(_np.asarray(lat, dtype=float),
                                                                             _np.asarray(lon, dtype=float),
                                                                             _np.asarray(height, dtype=float)))
        n = len(la)
        sn = pl = zo = None
    if names is not None:
        sn = [names] * n if isinstance(names, str) else [str(x) for x in names]
    columns, notes = _transit.report_frame(code, sn, la, lo, he, pl, zo, hz, tz or "", _plain(min_altitude),
                                           _plain(delta_t), str(calendar), _horizon(horizon), int(jobs))
    return _report_frame(columns, notes)


def map_grid(code, step=0.5, *, delta_t=None, jobs=0):
    """The world map's grid of the transit `code` (``transit map CODE --grid STEP --format csv``): one row
    per grid point, north to south and west to east, with the CSV's columns: ``latitude`` and
    ``longitude`` of the point's centre (degrees, north and east positive, float64), ``visibility`` (its
    class: "entire", "in-progress-at-sunrise", "in-progress-at-sunset", "interrupted", "middle-only",
    "none", "no-transit") and the UTC of each event the solver reached there
    (``contact_i`` ... ``contact_iv``, ISO text, also as ``*_time`` datetimes in UTC; "fault N" in
    ``visibility`` and empty times for a point whose computation faulted). `step` is the grid's spacing
    in degrees (0.1 to 10), `delta_t` seconds replacing the element file's Delta-T, `jobs` the threads
    (0 for one per core); the computation runs with the GIL released."""
    text, notes = _transit.map_grid_csv(code, _plain(step), _plain(delta_t), int(jobs))
    return _csv_frame(text, _GRID_NUMBERS, _GRID_TIMES, notes)


def places(query, near=None, limit=10):
    """The places of a name (``transit places QUERY --format csv``), most populous first, or with `near`
    (lat, lon in degrees, north and east positive, or "LAT,LON") nearest first; `query` None or "" with
    `near` for the places nearest a point."""
    if near is not None and not isinstance(near, str):
        near = ",".join(_plain(x) for x in near)
    text = _transit.places_csv(query or "", near or "", str(limit))
    return _csv_frame(text, _PLACES_NUMBERS, ())


def site(name_or_coordinates):
    """A site as every face takes it: "LAT,LON[,HEIGHT]" (north and east positive), a place's name, or a
    (lat, lon[, height]) tuple. Returns a dict: name, latitude, longitude (east positive), height (metres),
    time_zone, place, notes."""
    return _transit.site(_site_text(name_or_coordinates))


def _site_text(s):
    if isinstance(s, str):
        return s
    return ",".join(_plain(x) for x in s)


def disc(code, site, up="north", format="svg", *, view="sky", width=None, tz=None, horizon=None):
    """The Sun's disc with the planet's path from `site` (as :func:`site` takes it), as bytes of an SVG,
    PNG or PDF picture (``transit disc``); `up` "north" or "zenith", `view` "sky", "inverted" or
    "mirrored", `width` pixels (points for SVG and PDF), `tz` the clock of its times. `horizon`, a horizon
    profile as :func:`report` takes it (``--horizon``): each event seen or behind it, the skyline across
    the disc where it cuts it, and the intervals clear of it in the texts."""
    picture, _notes = _transit.disc(code, _site_text(site), up, view, format, None if width is None else str(width),
                                   tz or "", _horizon(horizon))
    return picture


def sky(code, site, *, horizon=None, format="svg", width=None, tz=None, min_altitude=None):
    """The Sun's track across the sky of `site` (as :func:`site` takes it) on the day of the transit `code`,
    with the events and their times on the clock `tz` (``transit sky``), as bytes of an SVG, PNG or PDF
    picture; azimuth from north through east across, apparent altitude in degrees up. `horizon`, a horizon
    profile as :func:`report` takes it, is drawn as the skyline (the flat horizon without); `min_altitude`
    (degrees, -1 to 90) a line at that altitude, none when None; `width` pixels (points for SVG and
    PDF)."""
    picture, _notes = _transit.sky(code, _site_text(site), format, None if width is None else str(width), tz or "",
                                   None if min_altitude is None else _plain(min_altitude), _horizon(horizon))
    return picture
