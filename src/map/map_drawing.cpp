// The picture of a visibility grid as one scene, drawn by cairo for PNG and
// PDF and written as SVG: the classes, the graticule, coastlines and
// borders as outlines over them, the curves, places and sites, the zenith
// points, the title and the legend, every label placed clear of the others.
#include "map/map_drawing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>

#include "map/class_regions.h"
#include "map/equal_earth.h"
#include "map/label_placement.h"
#include "map/map_classes.h"
#include "map/map_error.h"

namespace tr {

namespace {

// Lengths of the layout for a 1600-pixel picture; every one scales with the
// width.
constexpr double referenceWidth = 1600;
constexpr double sideMarginAt1600 = 46;    // room for the latitudes' labels
constexpr double titleBandAt1600 = 84;
constexpr double belowGlobeAt1600 = 26;    // room for the longitudes' labels
constexpr double legendRowAt1600 = 26;
constexpr int legendRows = 4;
constexpr double labelGapAt1600 = 1.5;  // the least space between two labels, or a label and a marker
// The longest step of a projected line, degrees: meridians are curves.
constexpr double densifyStep = 1.0;

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb ink{0x1a, 0x1a, 0x1a};
constexpr Rgb grey{0x40, 0x40, 0x40};
constexpr Rgb sunYellow{0xff, 0xd9, 0x33};

double unitOf(const MapLayout& l) { return l.width / referenceWidth; }

ScenePoint toDevice(const MapLayout& l, ProjectedPoint p) {
    return {l.centreX + p.x * l.scale, l.centreY - p.y * l.scale};
}
ScenePoint toDevice(const MapLayout& l, const GeoPoint& g) {
    return toDevice(l, equalEarth(g.latitude, g.longitude));
}

// A line of geographic points projected, each step longer than densifyStep
// divided so that its projection follows the curve.
void appendProjected(const MapLayout& l, const GeoPoint& a, const GeoPoint& b, std::vector<ScenePoint>& out) {
    const double span = std::max(std::abs(b.latitude - a.latitude), std::abs(b.longitude - a.longitude));
    const int n = std::max(1, static_cast<int>(std::ceil(span / densifyStep)));
    for (int k = 1; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        out.push_back(toDevice(l, GeoPoint{a.latitude + t * (b.latitude - a.latitude),
                                           a.longitude + t * (b.longitude - a.longitude)}));
    }
}
std::vector<ScenePoint> projected(const MapLayout& l, const std::vector<GeoPoint>& line, bool closed) {
    std::vector<ScenePoint> out;
    if (line.empty()) return out;
    out.push_back(toDevice(l, line[0]));
    for (std::size_t k = 1; k < line.size(); ++k) appendProjected(l, line[k - 1], line[k], out);
    if (closed && line.size() > 2) {
        appendProjected(l, line.back(), line.front(), out);
        out.pop_back();  // the first point again
    }
    return out;
}

// A projected line without the points closer than `tolerance` to the last
// one kept (the line's ends always kept): coastlines and borders hold far
// more vertices than a picture shows.
std::vector<ScenePoint> thinned(std::vector<ScenePoint> line, double tolerance) {
    if (line.size() < 3) return line;
    std::vector<ScenePoint> out{line.front()};
    for (std::size_t k = 1; k + 1 < line.size(); ++k)
        if (std::hypot(line[k].x - out.back().x, line[k].y - out.back().y) >= tolerance) out.push_back(line[k]);
    out.push_back(line.back());
    return out;
}

SceneStroke stroke(Rgb colour, double width, std::vector<double> dashes = {}, double opacity = 1) {
    return SceneStroke{colour, width, std::move(dashes), opacity};
}

// Several polylines as one shape: the first its points, the others its
// subpaths.
void setRings(ScenePath& p, std::vector<std::vector<ScenePoint>> rings) {
    if (rings.empty()) return;
    p.points = std::move(rings.front());
    p.subpaths.assign(std::make_move_iterator(rings.begin() + 1), std::make_move_iterator(rings.end()));
}

ScenePath lines(std::vector<std::vector<ScenePoint>> rings, SceneStroke s, std::string cls, std::string id = {}) {
    ScenePath p;
    setRings(p, std::move(rings));
    p.stroke = std::move(s);
    p.tag.cls = std::move(cls);
    p.tag.id = std::move(id);
    return p;
}

// The outline of the whole globe: the meridian of 180 E up, that of 180 W
// down (the poles are the straight top and bottom edges).
std::vector<ScenePoint> globeOutline(const MapLayout& l) {
    std::vector<ScenePoint> out;
    for (int lat = -90; lat <= 90; ++lat) out.push_back(toDevice(l, GeoPoint{static_cast<double>(lat), 180}));
    for (int lat = 90; lat >= -90; --lat) out.push_back(toDevice(l, GeoPoint{static_cast<double>(lat), -180}));
    return out;
}

void addClasses(Scene& scene, const MapLayout& l, const VisibilityGrid& grid) {
    const double u = unitOf(l);
    for (const ClassRegion& region : classRegions(grid)) {
        ScenePath p;
        std::vector<std::vector<ScenePoint>> rings;
        for (const GeoPolygon& polygon : region.polygons) {
            rings.push_back(projected(l, polygon.outer, true));
            for (const std::vector<GeoPoint>& hole : polygon.holes) rings.push_back(projected(l, hole, true));
        }
        setRings(p, std::move(rings));
        p.closed = true;
        const Rgb colour = mapPalette()[static_cast<std::size_t>(region.mapClass)];
        p.fill = colour;
        // Its own colour round the edge, so that no paper shows between two
        // classes where the antialiased edges meet.
        p.stroke = stroke(colour, 0.6 * u);
        p.tag.cls = "class";
        p.tag.id = "class-" + std::string(mapClassName(region.mapClass));
        p.tag.data = {{"class", std::string(mapClassName(region.mapClass))}};
        scene.items.push_back(std::move(p));
    }
}

// A segment of a land ring that runs along the edge of the map (the
// antimeridian where the data cut the land, the south pole line of
// Antarctica) is no coast and is not drawn.
bool alongMapEdge(const GeoPoint& a, const GeoPoint& b) {
    if (std::abs(a.longitude) == 180.0 && a.longitude == b.longitude) return true;
    return a.latitude <= -89.9 && b.latitude <= -89.9;
}

// Coastlines and borders as dark lines on a pale casing, legible on every
// class, which keeps its colour between them.
void addLandOutlines(Scene& scene, const MapLayout& l, const MapBase& base) {
    const double u = unitOf(l), tolerance = 0.35 * u;
    std::vector<std::vector<ScenePoint>> coasts;
    for (const LandPolygon& polygon : base.land.polygons)
        for (const std::vector<GeoPoint>& ring : polygon.rings) {
            std::vector<GeoPoint> run;
            const std::size_t n = ring.size();
            // Start at a vertex after an edge along the map's edge, if any,
            // so that each coast is one line.
            std::size_t start = 0;
            for (std::size_t k = 0; k < n; ++k)
                if (alongMapEdge(ring[(k + n - 1) % n], ring[k])) start = k;
            for (std::size_t k = 0; k <= n; ++k) {
                const GeoPoint& p = ring[(start + k) % n];
                if (k > 0 && alongMapEdge(ring[(start + k - 1) % n], p)) {
                    if (run.size() > 1) coasts.push_back(thinned(projected(l, run, false), tolerance));
                    run.clear();
                }
                run.push_back(p);
            }
            if (run.size() > 1) coasts.push_back(thinned(projected(l, run, false), tolerance));
        }
    std::vector<std::vector<ScenePoint>> borders;
    for (const std::vector<GeoPoint>& line : base.borders.lines) borders.push_back(thinned(projected(l, line, false), tolerance));
    if (!borders.empty()) {
        scene.items.push_back(lines(borders, stroke(white, 1.5 * u, {}, 0.45), "border-casing"));
        scene.items.push_back(lines(std::move(borders), stroke(grey, 0.55 * u), "border", "borders"));
    }
    if (!coasts.empty()) {
        scene.items.push_back(lines(coasts, stroke(white, 2.0 * u, {}, 0.6), "coast-casing"));
        scene.items.push_back(lines(std::move(coasts), stroke(ink, 0.8 * u), "coast", "coastlines"));
    }
}

int graticuleStep(const MapLayout& l) { return l.width >= fineGraticuleWidth ? 15 : 30; }

void addGraticule(Scene& scene, const MapLayout& l) {
    const double u = unitOf(l);
    const int step = graticuleStep(l);
    std::vector<std::vector<ScenePoint>> g;
    for (int lon = -180 + step; lon < 180; lon += step)
        g.push_back(projected(l, {{-90, static_cast<double>(lon)}, {90, static_cast<double>(lon)}}, false));
    for (int lat = -90 + step; lat < 90; lat += step)
        g.push_back({toDevice(l, GeoPoint{static_cast<double>(lat), -180}), toDevice(l, GeoPoint{static_cast<double>(lat), 180})});
    scene.items.push_back(lines(std::move(g), stroke(grey, 0.6 * u, {4 * u, 3 * u}, 0.6), "graticule", "graticule"));
}

std::string degreesText(int value, char positive, char negative) {
    const std::string number = std::to_string(std::abs(value)) + "\u00b0";
    if (value == 0 || std::abs(value) == 180) return number;
    return number + (value > 0 ? positive : negative);
}

SceneText text(ScenePoint at, std::string s, double size, TextAnchor anchor, std::string cls, bool bold = false,
               bool halo = false, Rgb colour = black) {
    SceneText t = sceneText(at, std::move(s), size, colour, anchor, bold);
    t.halo = halo;
    t.tag.cls = std::move(cls);
    return t;
}

// The latitudes left and right of the globe, the longitudes under it.
void graticuleLabels(const MapLayout& l, std::vector<LabelRequest>& requests) {
    const double u = unitOf(l), size = 11 * u;
    const int step = graticuleStep(l);
    for (int lat = -90 + step; lat < 90; lat += step) {
        const std::string s = degreesText(lat, 'N', 'S');
        const ScenePoint west = toDevice(l, GeoPoint{static_cast<double>(lat), -180});
        const ScenePoint east = toDevice(l, GeoPoint{static_cast<double>(lat), 180});
        requests.push_back({{text({west.x - 6 * u, west.y + 4 * u}, s, size, TextAnchor::end, "graticule-label", false, false, grey)}});
        requests.push_back({{text({east.x + 6 * u, east.y + 4 * u}, s, size, TextAnchor::start, "graticule-label", false, false, grey)}});
    }
    for (int lon = -180; lon <= 180; lon += step) {
        const ScenePoint p = toDevice(l, GeoPoint{-90, static_cast<double>(lon)});
        requests.push_back({{text({p.x, p.y + 16 * u}, degreesText(lon, 'E', 'W'), size, TextAnchor::middle,
                                  "graticule-label", false, false, grey)}});
    }
}

// Places along a projected line, by the fraction of its length: the middle
// first, then outwards.
std::vector<ScenePoint> alongLine(const std::vector<ScenePoint>& line) {
    std::vector<double> cumulative{0};
    for (std::size_t k = 1; k < line.size(); ++k)
        cumulative.push_back(cumulative.back() + std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y));
    std::vector<ScenePoint> out;
    if (line.size() < 2 || cumulative.back() <= 0) return out;
    for (int k = 0; k <= 18; ++k) {
        const double f = 0.5 + (k % 2 == 0 ? 1 : -1) * ((k + 1) / 2) * 0.025 * 2;
        if (f <= 0.02 || f >= 0.98) continue;
        const double target = f * cumulative.back();
        const std::size_t i = static_cast<std::size_t>(
            std::lower_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin());
        const std::size_t j = std::max<std::size_t>(i, 1);
        const double t = (target - cumulative[j - 1]) / std::max(1e-9, cumulative[j] - cumulative[j - 1]);
        out.push_back({line[j - 1].x + t * (line[j].x - line[j - 1].x), line[j - 1].y + t * (line[j].y - line[j - 1].y)});
    }
    return out;
}

struct CurveStyle {
    SceneStroke line;
    std::optional<SceneStroke> casing;
    double labelSize = 12;
    bool boldLabel = false;
    std::string cls;
};

CurveStyle curveStyle(CurveKind kind, double u) {
    switch (kind) {
        case CurveKind::horizonAtContactI:
            return {stroke(black, 1.7 * u), stroke(white, 3.6 * u, {}, 0.8), 12.5 * u, true, "curve horizon contact-i"};
        case CurveKind::horizonAtContactIV:
            return {stroke(black, 1.7 * u, {9 * u, 4.5 * u}), stroke(white, 3.6 * u, {}, 0.8), 12.5 * u, true,
                    "curve horizon contact-iv"};
        case CurveKind::altitude:
            return {stroke(ink, 0.9 * u, {1.2 * u, 2.6 * u}), stroke(white, 2.2 * u, {}, 0.55), 11 * u, false,
                    "curve altitude"};
        case CurveKind::timeOfContactI:
            return {stroke(ink, 0.8 * u), std::nullopt, 10.5 * u, false, "curve contact-time contact-i"};
        case CurveKind::timeOfContactIV:
            return {stroke(ink, 0.8 * u, {5 * u, 3 * u}), std::nullopt, 10.5 * u, false, "curve contact-time contact-iv"};
    }
    return {};
}

// The order in which the curves' labels are served: the horizon curves
// first, the time lines last.
int labelRank(CurveKind kind) {
    switch (kind) {
        case CurveKind::horizonAtContactI:
        case CurveKind::horizonAtContactIV: return 0;
        case CurveKind::altitude: return 1;
        case CurveKind::timeOfContactI:
        case CurveKind::timeOfContactIV: return 2;
    }
    return 3;
}

void addCurves(Scene& scene, const MapLayout& l, const MapContent& content, std::vector<LabelRequest> (&byRank)[3]) {
    const double u = unitOf(l);
    for (const MapCurve& c : content.curves) {
        const CurveStyle style = curveStyle(c.kind, u);
        std::vector<std::vector<ScenePoint>> pieces;
        for (const std::vector<GeoPoint>& piece : c.pieces) pieces.push_back(projected(l, piece, false));
        if (style.casing) scene.items.push_back(lines(pieces, *style.casing, "curve-casing"));
        ScenePath p = lines(pieces, style.line, style.cls);
        p.tag.data = {{"name", c.name}};
        scene.items.push_back(std::move(p));
        // One label on each of the two longest pieces that are long enough
        // to carry one.
        std::vector<std::pair<double, std::size_t>> lengths;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            double length = 0;
            for (std::size_t i = 1; i < pieces[k].size(); ++i)
                length += std::hypot(pieces[k][i].x - pieces[k][i - 1].x, pieces[k][i].y - pieces[k][i - 1].y);
            lengths.push_back({length, k});
        }
        std::sort(lengths.rbegin(), lengths.rend());
        const double minimum = measureText(c.label, style.labelSize, style.boldLabel).width * 2;
        for (std::size_t n = 0; n < std::min<std::size_t>(2, lengths.size()); ++n) {
            if (lengths[n].first < minimum) break;
            LabelRequest r;
            const double lift = 0.36 * style.labelSize;  // centres the text's x-height on the line
            for (const ScenePoint& at : alongLine(pieces[lengths[n].second])) {
                r.candidates.push_back(text({at.x, at.y + lift}, c.label, style.labelSize, TextAnchor::middle,
                                            "label curve-label", style.boldLabel, true));
                r.candidates.push_back(text({at.x, at.y - 5 * u}, c.label, style.labelSize, TextAnchor::middle,
                                            "label curve-label", style.boldLabel, true));
            }
            byRank[labelRank(c.kind)].push_back(std::move(r));
        }
    }
}

// The candidates round a marker of radius r at p: right, left, above,
// below, and the four diagonals, clear of the marker by more than the
// placement's gap.
std::vector<SceneText> aroundMarker(ScenePoint p, double r, double u, const std::string& name, double size, bool bold,
                                    const std::string& cls) {
    const bool halo = true;  // a tenth of the size beyond the ink (SceneText's halo)
    const double d = r + size / 10 + labelGapAt1600 * u + 1.5 * u, mid = size * 0.36;
    return {
        text({p.x + d, p.y + mid}, name, size, TextAnchor::start, cls, bold, halo),
        text({p.x - d, p.y + mid}, name, size, TextAnchor::end, cls, bold, halo),
        text({p.x, p.y - d - 0.3 * size}, name, size, TextAnchor::middle, cls, bold, halo),
        text({p.x, p.y + d + size * 0.75}, name, size, TextAnchor::middle, cls, bold, halo),
        text({p.x + d * 0.8, p.y - d * 0.8}, name, size, TextAnchor::start, cls, bold, halo),
        text({p.x - d * 0.8, p.y - d * 0.8}, name, size, TextAnchor::end, cls, bold, halo),
        text({p.x + d * 0.8, p.y + d * 0.8 + size * 0.7}, name, size, TextAnchor::start, cls, bold, halo),
        text({p.x - d * 0.8, p.y + d * 0.8 + size * 0.7}, name, size, TextAnchor::end, cls, bold, halo),
    };
}

SceneBox boxAround(ScenePoint p, double r) { return {p.x - r, p.y - r, p.x + r, p.y + r}; }

// The Sun's symbol (a circle with a dot) where it stands in the zenith.
void addSunSymbol(Scene& scene, ScenePoint d, double u, const std::string& id) {
    SceneCircle disc;
    disc.centre = d;
    disc.radius = 7 * u;
    disc.fill = sunYellow;
    disc.stroke = stroke(black, 1.5 * u);
    disc.tag.cls = "zenith";
    disc.tag.id = id;
    scene.items.push_back(disc);
    SceneCircle dot;
    dot.centre = d;
    dot.radius = 1.8 * u;
    dot.fill = black;
    dot.tag.cls = "zenith";
    scene.items.push_back(dot);
}

// The user's site: a black diamond edged in white.
void addSiteMarker(Scene& scene, ScenePoint d, double u, const std::string& name) {
    const double r = 5 * u;
    ScenePath p;
    p.points = {{d.x, d.y - r}, {d.x + r, d.y}, {d.x, d.y + r}, {d.x - r, d.y}};
    p.closed = true;
    p.fill = black;
    p.stroke = stroke(white, 1.2 * u);
    p.tag.cls = "site";
    p.tag.data = {{"name", name}};
    scene.items.push_back(std::move(p));
}

void addPlaceDot(Scene& scene, ScenePoint d, double u, const std::string& name) {
    SceneCircle c;
    c.centre = d;
    c.radius = 2.2 * u;
    c.fill = black;
    c.stroke = stroke(white, 0.8 * u);
    c.tag.cls = "place";
    c.tag.data = {{"name", name}};
    scene.items.push_back(std::move(c));
}

void addTitle(Scene& scene, const MapLayout& l, const MapTitle& t) {
    const double u = unitOf(l), x = sideMarginAt1600 * u;
    scene.items.push_back(text({x, 38 * u}, "Transit of " + t.planet + ", " + t.date, 28 * u, TextAnchor::start, "title", true));
    const std::string line2 = "Geocentric contact I " + t.contactIUt + ", contact IV " + t.contactIVUt +
                              "    \u0394T = " + t.deltaT + "    Equal Earth projection, sites at sea level";
    scene.items.push_back(text({x, 66 * u}, line2, 17 * u, TextAnchor::start, "subtitle"));
}

struct LegendKey {
    std::function<void(Scene&, double x, double y)> sample;  // in a 34 by 20 box at (x, y)
    std::string words;
};

void addLegend(Scene& scene, const MapLayout& l, double top, std::size_t faultedCells, const MapContent& content,
               int rows) {
    const double u = unitOf(l), size = 15 * u, row = legendRowAt1600 * u, left = sideMarginAt1600 * u;
    const double classColumn = 520 * u;
    for (int k = 0; k < mapClassCount; ++k) {
        const double x = left + (k / legendRows) * classColumn, y = top + (k % legendRows) * row;
        ScenePath box;
        box.points = {{x, y}, {x + 34 * u, y}, {x + 34 * u, y + 18 * u}, {x, y + 18 * u}};
        box.closed = true;
        box.fill = mapPalette()[static_cast<std::size_t>(k)];
        box.stroke = stroke(black, 1 * u);
        box.tag.cls = "legend-swatch";
        box.tag.data = {{"class", std::string(mapClassName(k))}};
        scene.items.push_back(std::move(box));
        std::string label(mapClassLabels()[static_cast<std::size_t>(k)]);
        if (k == faultClass && faultedCells > 0) label += " (" + std::to_string(faultedCells) + " sites)";
        scene.items.push_back(text({x + 44 * u, y + 14 * u}, label, size, TextAnchor::start, "legend"));
    }
    auto lineSample = [u](SceneStroke s, std::optional<SceneStroke> casing) {
        return [u, s, casing](Scene& sc, double x, double y) {
            const std::vector<std::vector<ScenePoint>> seg{{{x, y + 9 * u}, {x + 34 * u, y + 9 * u}}};
            if (casing) sc.items.push_back(lines(seg, *casing, "legend-sample"));
            sc.items.push_back(lines(seg, s, "legend-sample"));
        };
    };
    std::vector<LegendKey> keys;
    keys.push_back({[&, u](Scene& sc, double x, double y) {
                        lineSample(stroke(ink, 0.8 * u), stroke(white, 2.0 * u, {}, 0.6))(sc, x, y);
                    },
                    "Coastline"});
    const CurveStyle horizonI = curveStyle(CurveKind::horizonAtContactI, u);
    const CurveStyle horizonIV = curveStyle(CurveKind::horizonAtContactIV, u);
    const CurveStyle altitude = curveStyle(CurveKind::altitude, u);
    const CurveStyle timeI = curveStyle(CurveKind::timeOfContactI, u);
    const CurveStyle timeIV = curveStyle(CurveKind::timeOfContactIV, u);
    bool anyAltitude = false, anyTime = false, anyHorizon = false;
    for (const MapCurve& c : content.curves) {
        anyAltitude = anyAltitude || c.kind == CurveKind::altitude;
        anyTime = anyTime || c.kind == CurveKind::timeOfContactI || c.kind == CurveKind::timeOfContactIV;
        anyHorizon = anyHorizon || c.kind == CurveKind::horizonAtContactI || c.kind == CurveKind::horizonAtContactIV;
    }
    if (anyHorizon) {
        keys.push_back({lineSample(horizonI.line, horizonI.casing), "Contact I (begins) at sunrise or sunset"});
        keys.push_back({lineSample(horizonIV.line, horizonIV.casing), "Contact IV (ends) at sunrise or sunset"});
    }
    keys.push_back({[u](Scene& sc, double x, double y) { addSunSymbol(sc, {x + 17 * u, y + 9 * u}, u, {}); },
                    "Sun in the zenith at contacts I and IV"});
    if (anyAltitude) keys.push_back({lineSample(altitude.line, altitude.casing), "Sun's altitude at greatest transit"});
    if (anyTime) {
        keys.push_back({lineSample(timeI.line, timeI.casing), "Contact I, " + content.clockName});
        keys.push_back({lineSample(timeIV.line, timeIV.casing), "Contact IV, " + content.clockName});
    }
    if (!content.sites.empty())
        keys.push_back({[u](Scene& sc, double x, double y) { addSiteMarker(sc, {x + 17 * u, y + 9 * u}, u, {}); },
                        "Your sites"});
    // The keys in one column after the two columns of classes.
    const double keyLeft = left + 2 * classColumn;
    for (std::size_t k = 0; k < keys.size() && static_cast<int>(k) < rows; ++k) {
        const double y = top + static_cast<double>(k) * row;
        keys[k].sample(scene, keyLeft, y);
        scene.items.push_back(text({keyLeft + 44 * u, y + 14 * u}, keys[k].words, size, TextAnchor::start, "legend"));
    }
}

// The legend's rows: four, or more when its keys need them.
int legendRowsFor(const MapContent& content) {
    int keys = 2;  // coastline, zenith
    bool altitude = false, time = false, horizon = false;
    for (const MapCurve& c : content.curves) {
        altitude = altitude || c.kind == CurveKind::altitude;
        time = time || c.kind == CurveKind::timeOfContactI || c.kind == CurveKind::timeOfContactIV;
        horizon = horizon || c.kind == CurveKind::horizonAtContactI || c.kind == CurveKind::horizonAtContactIV;
    }
    keys += (horizon ? 2 : 0) + (altitude ? 1 : 0) + (time ? 2 : 0) + (content.sites.empty() ? 0 : 1);
    return std::max(legendRows, keys);
}

double legendTopOf(const MapLayout& l) {
    return l.centreY + equalEarthYMax() * l.scale + belowGlobeAt1600 * unitOf(l) + 8 * unitOf(l);
}

}  // namespace

MapLayout mapLayout(int widthPixels) {
    MapLayout l;
    l.width = widthPixels;
    const double u = unitOf(l);
    l.scale = (widthPixels - 2 * sideMarginAt1600 * u) / (2 * equalEarthXMax());
    l.centreX = widthPixels / 2.0;
    l.centreY = titleBandAt1600 * u + equalEarthYMax() * l.scale;
    l.height = static_cast<int>(std::ceil(legendTopOf(l) + legendRows * legendRowAt1600 * u + 6 * u));
    return l;
}

Scene mapScene(const VisibilityGrid& grid, const MapBase& base, const MapContent& content, int widthPixels) {
    if (widthPixels < minMapWidth || widthPixels > maxMapWidth)
        throw MapError("the map width must be between " + std::to_string(minMapWidth) + " and " +
                       std::to_string(maxMapWidth) + " pixels (got " + std::to_string(widthPixels) + ")");
    if (grid.cells.size() != cellCount(grid.gridSpec)) throw MapError("the grid's cells do not match its size");
    MapLayout l = mapLayout(widthPixels);
    const int rows = legendRowsFor(content);
    const double u = unitOf(l);
    l.height += static_cast<int>(std::ceil((rows - legendRows) * legendRowAt1600 * u));
    Scene scene;
    scene.width = l.width;
    scene.height = l.height;

    addClasses(scene, l, grid);
    addGraticule(scene, l);
    addLandOutlines(scene, l, base);
    scene.items.push_back(lines({globeOutline(l)}, stroke(black, 1.2 * u), "globe", "globe"));
    std::vector<LabelRequest> curveLabels[3];
    addCurves(scene, l, content, curveLabels);

    // What labels must not cover: the title band, the legend, the markers.
    const double legendTop = legendTopOf(l);
    std::vector<SceneBox> obstacles{{0, 0, static_cast<double>(l.width), titleBandAt1600 * u - 6 * u},
                                    {0, legendTop - 4 * u, static_cast<double>(l.width), static_cast<double>(l.height)}};
    std::vector<LabelRequest> requests;
    graticuleLabels(l, requests);
    std::vector<ScenePoint> sitePoints;
    for (const MapMarker& s : content.sites) {
        const ScenePoint d = toDevice(l, s.at);
        sitePoints.push_back(d);
        obstacles.push_back(boxAround(d, 6 * u));
        requests.push_back({aroundMarker(d, 6 * u, u, s.name, 12 * u, true, "label site-label")});
    }
    const ScenePoint zenithI = toDevice(l, content.subSolarAtContactI);
    const ScenePoint zenithIV = toDevice(l, content.subSolarAtContactIV);
    obstacles.push_back(boxAround(zenithI, 8 * u));
    obstacles.push_back(boxAround(zenithIV, 8 * u));
    requests.push_back({aroundMarker(zenithI, 8 * u, u, "I", 15 * u, true, "label zenith-label")});
    requests.push_back({aroundMarker(zenithIV, 8 * u, u, "IV", 15 * u, true, "label zenith-label")});
    for (std::vector<LabelRequest>& rank : curveLabels)
        for (LabelRequest& r : rank) requests.push_back(std::move(r));
    const std::size_t firstPlace = requests.size();
    std::vector<ScenePoint> placePoints;
    for (const MapMarker& p : content.places) {
        const ScenePoint d = toDevice(l, p.at);
        placePoints.push_back(d);
        // The dot is drawn only with its label: a dot left out stops no label.
        requests.push_back(
            {aroundMarker(d, 2.5 * u, u, p.name, 10.5 * u, false, "label place-label"), boxAround(d, 2.5 * u)});
    }
    const SceneBox frame{0, 0, static_cast<double>(l.width), static_cast<double>(l.height)};
    const std::vector<std::optional<std::size_t>> chosen = placeLabels(requests, frame, obstacles, labelGapAt1600 * u);

    for (std::size_t k = 0; k < content.places.size(); ++k)
        if (chosen[firstPlace + k]) addPlaceDot(scene, placePoints[k], u, content.places[k].name);
    for (std::size_t k = 0; k < content.sites.size(); ++k) addSiteMarker(scene, sitePoints[k], u, content.sites[k].name);
    addSunSymbol(scene, zenithI, u, "zenith-i");
    addSunSymbol(scene, zenithIV, u, "zenith-iv");
    for (std::size_t r = 0; r < requests.size(); ++r)
        if (chosen[r]) scene.items.push_back(requests[r].candidates[*chosen[r]]);

    addTitle(scene, l, content.title);
    addLegend(scene, l, legendTop, grid.faultedCells, content, rows);
    return scene;
}

void drawMap(const VisibilityGrid& grid, const MapBase& base, const MapContent& content, int widthPixels,
             PictureFormat format, const std::filesystem::path& output) {
    writeScene(output, format, mapScene(grid, base, content, widthPixels));
}

void drawMap(const VisibilityGrid& grid, const MapBase& base, const MapContent& content, int widthPixels,
             PictureFormat format, OutputSink& sink) {
    writeScene(sink, "the map", format, mapScene(grid, base, content, widthPixels));
}

}  // namespace tr
