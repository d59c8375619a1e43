/*
 * Draws the game's pictures and movies from script statements. make() splits the statements into
 * blocks, and each block sets up a picture or a run of movie frames, on which a Canvas then
 * carries out the drawing statements one by one. The Canvas translates cel coordinates into
 * picture coordinates and keeps the clip and stencil of the current cel. Finished pictures join a
 * list that later blocks can stamp from, so the order of blocks in the script matters. Mistakes in
 * a script end the run with a SourceError that names the place in the source.
 */
#include "asset_tools/ArtMaker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <span>

#include "asset_tools/SourceError.h"
#include "platform/DrawTarget.h"
#include "platform/MovieFormat.h"
#include "platform/MovieWriter.h"
#include "platform/NativeFont.h"
#include "platform/PictureFiles.h"
#include "platform/Strings.h"
#include "vrk/ge/gui/ResourceSources.h"

namespace asset_tools {

namespace {

// A corner in the coordinates of the current cel; x() and y() of the Canvas shift it to its place
// in the picture.
struct Point {
    int32_t x, y;
};

}  // namespace

// One picture being drawn: the rasteriser over it, the current cel and its clip.
class ArtMaker::Canvas {
public:
    // Starts on cel 0, so that origin and clip are set even if the script has no cel statement.
    // The Canvas keeps references to the maker and the picture, so both must outlive it.
    Canvas(ArtMaker& maker, Made& made) : mMaker(maker), mMade(made), mTarget(made.picture) { selectCel(0, made.where); }

    // The first word picks the command, and the command itself checks the number and form of the
    // rest.
    void run(const Statement& s) {
        const std::string& op = s.word(0);
        const auto found = commands().find(op);
        if (found == commands().end()) throw SourceError(s.where, "no drawing statement " + op);
        found->second(*this, s);
    }

private:
    using Command = std::function<void(Canvas&, const Statement&)>;

    // Built on the first call and shared by all canvases. That works because the lambdas capture
    // nothing and get their canvas as an argument. A new drawing statement needs an entry here.
    static const std::map<std::string, Command>& commands() {
        static const std::map<std::string, Command> table = {
            {"cel", [](Canvas& c, const Statement& s) {
                 s.expectWords(2, 3);
                 // Two words give the running number, three give column and row: in a grid of 4
                 // columns, "cel 1 2" is 2 * 4 + 1 = 9.
                 const int32_t n = s.size() == 3 ? s.number(2) * c.mMade.columns + s.number(1) : s.number(1);
                 c.selectCel(n, s.where);
             }},
            {"fill", [](Canvas& c, const Statement& s) {
                 s.expectWords(2, 2);
                 c.rect(0, 0, c.mMade.celWidth, c.mMade.celHeight, s.word(1), s.where);
             }},
            {"rect", [](Canvas& c, const Statement& s) {
                 s.expectWords(6, 6);
                 c.rect(s.number(1), s.number(2), s.number(3), s.number(4), s.word(5), s.where);
             }},
            {"frame", [](Canvas& c, const Statement& s) {
                 s.expectWords(6, 6);
                 // An empty box draws nothing. The sides go in less one because the outline
                 // includes its end pixels: a width of 10 from 0 must end on pixel 9.
                 if (s.number(3) <= 0 || s.number(4) <= 0) return;
                 c.color(s.word(5), s.where);
                 c.mTarget.drawRect(c.x(s.number(1)), c.y(s.number(2)), s.number(3) - 1, s.number(4) - 1);
             }},
            {"bevel", [](Canvas& c, const Statement& s) {
                 // One pixel: light along the top and left, dark along the bottom and right.
                 s.expectWords(7, 7);
                 const int32_t x = s.number(1), y = s.number(2), w = s.number(3), h = s.number(4);
                 if (w <= 0 || h <= 0) return;
                 c.rect(x, y, w, 1, s.word(5), s.where);
                 c.rect(x, y, 1, h, s.word(5), s.where);
                 // The dark edges come last, so the corners they share with the light ones, top
                 // right and bottom left, end up dark.
                 c.rect(x, y + h - 1, w, 1, s.word(6), s.where);
                 c.rect(x + w - 1, y, 1, h, s.word(6), s.where);
             }},
            {"line", [](Canvas& c, const Statement& s) {
                 s.expectWords(6, 6);
                 c.color(s.word(5), s.where);
                 // The last two numbers are an end point and not a size, so they are shifted to
                 // the cel like the start.
                 c.mTarget.drawLine(c.x(s.number(1)), c.y(s.number(2)), c.x(s.number(3)), c.y(s.number(4)));
             }},
            {"poly", [](Canvas& c, const Statement& s) { c.polygon(s, 0); }},
            {"outline", [](Canvas& c, const Statement& s) { c.polygon(s, 1); }},
            {"polyline", [](Canvas& c, const Statement& s) { c.polygon(s, 2); }},
            {"ellipse", [](Canvas& c, const Statement& s) {
                 s.expectWords(6, 6);
                 c.shape(ellipse(s.number(1), s.number(2), s.number(3), s.number(4)), s.word(5), false, s.where);
             }},
            {"ring", [](Canvas& c, const Statement& s) {
                 s.expectWords(6, 6);
                 c.shape(ellipse(s.number(1), s.number(2), s.number(3), s.number(4)), s.word(5), true, s.where);
             }},
            {"diamond", [](Canvas& c, const Statement& s) {
                 s.expectWords(6, 6);
                 c.color(s.word(5), s.where);
                 // Width and height are sizes, so only the corner of the box is shifted to the
                 // cel.
                 c.mTarget.fillDiamond(c.x(s.number(1)), c.y(s.number(2)), s.number(3), s.number(4));
             }},
            {"diamond_outline", [](Canvas& c, const Statement& s) {
                 s.expectWords(6, 6);
                 c.color(s.word(5), s.where);
                 c.mTarget.drawDiamond(c.x(s.number(1)), c.y(s.number(2)), s.number(3), s.number(4));
             }},
            {"block", [](Canvas& c, const Statement& s) { c.block(s); }},
            {"label", [](Canvas& c, const Statement& s) { c.label(s); }},
            {"stamp", [](Canvas& c, const Statement& s) { c.stamp(s); }},
            {"copy", [](Canvas& c, const Statement& s) {
                 s.expectWords(2, 2);
                 c.copyCel(s.number(1), s.where);
             }},
            {"clip", [](Canvas& c, const Statement& s) {
                 s.expectWords(1, 5);
                 // The clip is first widened to the whole cel, so "clip" alone lifts it and a new
                 // clip replaces the former one instead of narrowing it further.
                 c.resetClip();
                 if (s.size() == 1) return;
                 // The range 1 to 5 above would let two to four words through; a clip is either
                 // bare or has all four numbers.
                 s.expectWords(5, 5);
                 c.clipTo(s.number(1), s.number(2), s.number(3), s.number(4));
             }},
            {"stencil", [](Canvas& c, const Statement& s) { c.stencil(s); }},
        };
        return table;
    }

    int32_t x(int32_t local) const { return mOriginX + local; }
    int32_t y(int32_t local) const { return mOriginY + local; }

    // Cels are numbered row by row. With 4 columns of 32 by 16 pixels, cel 6 is column 2 of row 1,
    // so its origin is (64, 16).
    void selectCel(int32_t n, const std::string& where) {
        if (n < 0 || n >= mMade.columns * mMade.rows)
            throw SourceError(where, "no cel " + std::to_string(n) + " in " + mMade.name);
        mCel = n;
        mOriginX = (n % mMade.columns) * mMade.celWidth;
        mOriginY = (n / mMade.columns) * mMade.celHeight;
        // A stencil lies at the place of the cel it was made for and would block drawing in the
        // next one. The clip has to move along for the same reason.
        mTarget.clearStencil();
        resetClip();
    }
    void resetClip() { mTarget.setClip(mOriginX, mOriginY, mMade.celWidth, mMade.celHeight); }
    // The clip is cut to the cel, so drawing cannot spill into a neighbour. In a cel 32 wide at
    // origin 64, a clip at -4 with width 10 runs from 64 to 70 and keeps 6 pixels. A box wholly
    // outside gives a size of 0, not a negative one.
    void clipTo(int32_t cx, int32_t cy, int32_t w, int32_t h) {
        const int32_t left = std::max(mOriginX, x(cx)), top = std::max(mOriginY, y(cy));
        const int32_t right = std::min(mOriginX + mMade.celWidth, x(cx) + w);
        const int32_t bottom = std::min(mOriginY + mMade.celHeight, y(cy) + h);
        mTarget.setClip(left, top, std::max(0, right - left), std::max(0, bottom - top));
    }

    // Takes the colour word; false for "clear" (the caller clears instead of drawing).
    bool color(const std::string& word, const std::string& where) {
        const uint32_t argb = mMaker.mPalette.color(word, where);
        mTarget.setColor(int32_t(argb >> 16 & 0xff), int32_t(argb >> 8 & 0xff), int32_t(argb & 0xff));
        // Turns alpha 0..255 into a percentage, rounded to the nearest: 255 gives 100, and 128
        // gives 12927 / 255 = 50.
        mTarget.setOpacity(static_cast<int32_t>(((argb >> 24) * 100 + 127) / 255));
        // The answer goes by the word itself, so another colour that happens to be transparent
        // still counts as drawing.
        return word != "clear";
    }

    // Painting over a pixel cannot remove it, so "clear" takes the route through clearRect(). The
    // word goes through color() in both cases, so an unknown one is reported.
    void rect(int32_t rx, int32_t ry, int32_t w, int32_t h, const std::string& word, const std::string& where) {
        if (color(word, where))
            mTarget.fillRect(x(rx), y(ry), w, h);
        else
            mTarget.clearRect(x(rx), y(ry), w, h);
    }

    // Moves the corners to the current cel and draws them as one closed polygon, filled or as an
    // outline. The block faces and the ellipses all end up here.
    void shape(const std::vector<Point>& points, const std::string& word, bool outline, const std::string& where) {
        color(word, where);
        std::vector<int32_t> xs, ys;
        for (const Point& p : points) {
            xs.push_back(x(p.x));
            ys.push_back(y(p.y));
        }
        if (outline)
            mTarget.drawPolygon(xs, ys, static_cast<int32_t>(xs.size()));
        else
            mTarget.fillPolygon(xs, ys, static_cast<int32_t>(xs.size()));
    }

    // "X,Y" words from index first on.
    static std::vector<Point> points(const Statement& s, size_t first) {
        std::vector<Point> out;
        for (size_t i = first; i < s.size(); ++i) {
            const std::string& w = s.word(i);
            const size_t comma = w.find(',');
            // The word is split at its first comma and each half is evaluated by itself, so a
            // point must be written without a space: "12,5" is one word.
            if (comma == std::string::npos) throw SourceError(s.where, "a point is X,Y: " + w);
            out.push_back(Point{Script::evaluate(w.substr(0, comma), s.where),
                                Script::evaluate(w.substr(comma + 1), s.where)});
        }
        return out;
    }

    // kind 0 filled, 1 closed outline, 2 open line.
    void polygon(const Statement& s, int kind) {
        // Word 0 is the statement, word 1 the colour and the points start at word 2, so three
        // words mean at least one point.
        if (s.size() < 3) throw SourceError(s.where, s.word(0) + " takes a colour and points");
        const std::vector<Point> p = points(s, 2);
        // A closed shape needs an area, while an open line may have fewer points.
        if (kind != 2 && p.size() < 3) throw SourceError(s.where, s.word(0) + " needs three points or more");
        color(s.word(1), s.where);
        std::vector<int32_t> xs, ys;
        for (const Point& q : p) {
            xs.push_back(x(q.x));
            ys.push_back(y(q.y));
        }
        const auto n = static_cast<int32_t>(xs.size());
        if (kind == 0) mTarget.fillPolygon(xs, ys, n);
        if (kind == 1) mTarget.drawPolygon(xs, ys, n);
        if (kind == 2) mTarget.drawPolyline(xs, ys, n);
    }

    // The ellipse in the box as a polygon: one corner on each side per row edge. IEEE
    // square roots are exact, so every machine finds the same corners.
    static std::vector<Point> ellipse(int32_t ex, int32_t ey, int32_t w, int32_t h) {
        std::vector<Point> right, left;
        // An empty box gives no corners at all, and it also keeps the divisions by ry below away
        // from zero.
        if (w <= 0 || h <= 0) return right;
        const double rx = w / 2.0, ry = h / 2.0, cx = ex + rx;
        for (int32_t k = 0; k <= h; ++k) {
            const double dy = (k - ry) / ry;
            // Half the width of the ellipse at this row edge. For a box 4 by 4 at (0, 0), k = 1
            // gives dy = -0.5 and half = 1.73, so the corners are x = 4 on the right and x = 0 on
            // the left. The max() keeps the root's argument from going below zero.
            const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
            right.push_back(Point{static_cast<int32_t>(std::floor(cx + half + 0.5)), ey + k});
            left.push_back(Point{static_cast<int32_t>(std::floor(cx - half + 0.5)), ey + k});
        }
        // The left side is added from the bottom up, so the corners run down the right and back up
        // the left. In the same direction the outline would cross itself. The result has 2 * (h +
        // 1) corners.
        right.insert(right.end(), left.rbegin(), left.rend());
        return right;
    }

    // An isometric block: the top diamond in the box, the two front faces going down by the
    // depth, lit from the upper left (left face a step darker, right face two), outlined.
    void block(const Statement& s) {
        s.expectWords(8, 8);
        const int32_t bx = s.number(1), by = s.number(2), w = s.number(3), h = s.number(4), d = s.number(5);
        // A depth of 0 is allowed and leaves just the flat diamond with its outline; a negative
        // depth draws nothing.
        if (w <= 0 || h <= 0 || d < 0) return;
        const std::string& base = s.word(6);
        // The corners of the top diamond. For a box at (0, 0) of 20 by 10 they are (10, 0), (20,
        // 5), (10, 10) and (0, 5). With a depth of 6 the front corner goes down to y = 16, so the
        // block is h + d high.
        const Point top{bx + w / 2, by}, right{bx + w, by + h / 2}, bottom{bx + w / 2, by + h}, left{bx, by + h / 2};
        const auto down = [d](Point p) { return Point{p.x, p.y + d}; };
        // The darker shades are asked for by name, the base colour with -1 or -2 added, so the
        // base must be a colour for which the palette accepts these endings.
        shape({left, bottom, down(bottom), down(left)}, base + "-1", false, s.where);
        shape({bottom, right, down(right), down(bottom)}, base + "-2", false, s.where);
        // The top is filled after the faces, so that it covers the edges it shares with them.
        color(base, s.where);
        mTarget.fillDiamond(x(bx), y(by), w, h);
        // First the silhouette of the whole block, then the three inner edges that meet at the
        // front corner of the top. They come after all fills, which would otherwise paint over
        // them.
        shape({top, right, down(right), down(bottom), down(left), left}, s.word(7), true, s.where);
        color(s.word(7), s.where);
        mTarget.drawLine(x(left.x), y(left.y), x(bottom.x), y(bottom.y));
        mTarget.drawLine(x(bottom.x), y(bottom.y), x(right.x), y(right.y));
        mTarget.drawLine(x(bottom.x), y(bottom.y), x(bottom.x), y(bottom.y + d));
    }

    // label FONT TABLE KEY X Y COLOUR [left|center|right]: the string entry, its baseline at Y.
    void label(const Statement& s) {
        s.expectWords(7, 8);
        const platform::FontFile& file = mMaker.mFonts.get(s.word(1), s.where);
        const auto* entry = mMaker.mSources.string(s.word(2), s.word(3));
        if (!entry) throw SourceError(s.where, "no string " + s.word(3) + " in the table " + s.word(2));
        platform::NativeFont font;
        // The font is given its own copy of the file, as the one from the font store is constant
        // and shared with other labels.
        font.setFile(platform::FontFile(file));
        const std::u16string text = platform::str::toUtf16(entry->text);
        const std::string align = s.size() == 8 ? s.word(7) : "left";
        // X is the left end, the middle or the right end of the text. With X = 50 and a text 21
        // wide, center starts at 50 - 10 = 40 and right at 29.
        int32_t lx = s.number(4);
        if (align == "center")
            lx -= font.stringWidth(text) / 2;
        else if (align == "right")
            lx -= font.stringWidth(text);
        else if (align != "left")
            throw SourceError(s.where, "an alignment is left, center or right, not " + align);
        color(s.word(6), s.where);
        font.draw(mTarget, text, x(lx), y(s.number(5)));
    }

    // stamp PICTURE X Y [CEL]: a cel of a picture made before, at (X, Y), blended.
    void stamp(const Statement& s) {
        s.expectWords(4, 5);
        const Made* from = nullptr;
        // The list holds finished pictures only, so a picture cannot stamp itself. Movies are kept
        // in another list and cannot be stamped either.
        for (const Made& m : mMaker.mMade)
            if (m.name == s.word(1)) from = &m;
        if (!from) throw SourceError(s.where, "no picture " + s.word(1) + " made before this one");
        const int32_t cel = s.size() == 5 ? s.number(4) : 0;
        if (cel < 0 || cel >= from->columns * from->rows)
            throw SourceError(s.where, "no cel " + std::to_string(cel) + " in " + from->name);
        const int32_t sx = (cel % from->columns) * from->celWidth, sy = (cel / from->columns) * from->celHeight;
        const int32_t dx = x(s.number(2)), dy = y(s.number(3));
        // The target still has the opacity of the last colour used; without this line a stamp
        // after a half-transparent colour would come out faded.
        mTarget.setOpacity(100);
        // Source and destination are given by two corners each and have the same size, so the cel
        // is not scaled.
        mTarget.drawImage(from->picture, dx, dy, dx + from->celWidth, dy + from->celHeight, sx, sy, sx + from->celWidth,
                          sy + from->celHeight);
    }

    // The pixels of another cel of this picture, replacing the current cel's.
    void copyCel(int32_t n, const std::string& where) {
        // Copying a cel onto itself is refused like a number outside the grid.
        if (n < 0 || n >= mMade.columns * mMade.rows || n == mCel)
            throw SourceError(where, "no other cel " + std::to_string(n) + " to copy in " + mMade.name);
        const int32_t sx = (n % mMade.columns) * mMade.celWidth, sy = (n / mMade.columns) * mMade.celHeight;
        // Whole rows are copied directly, past the drawing target, so clip, stencil and opacity
        // have no effect and transparent pixels replace what was there.
        for (int32_t r = 0; r < mMade.celHeight; ++r)
            std::copy_n(mMade.picture.row(sy + r) + sx, mMade.celWidth, mMade.picture.row(mOriginY + r) + mOriginX);
        // The rows were written without the target's knowledge, so the picture has to be told that
        // its pixels changed.
        mMade.picture.markChanged();
    }

    // stencil off | stencil rect|diamond|ellipse X Y W H | stencil poly X,Y...: from here on
    // only the inside of the shape is drawn (until the next cel or stencil off).
    void stencil(const Statement& s) {
        // A wide limit for the sake of poly, which takes as many points as needed; the other kinds
        // check their exact number of words below.
        s.expectWords(2, 1000);
        const std::string& kind = s.word(1);
        if (kind == "off") {
            s.expectWords(2, 2);
            mTarget.clearStencil();
            return;
        }
        platform::Picture mask;
        // The mask is as large as the whole picture, not the cel, so that it can be laid over it
        // at (0, 0) and share its coordinates.
        mask.reset(mMade.picture.getWidth(), mMade.picture.getHeight(), 0);
        platform::DrawTarget m(mask);
        m.setColor(255, 255, 255);
        std::vector<Point> corners;
        if (kind == "poly") {
            // Here the points start at word 2, as word 1 is the kind and a stencil has no colour.
            corners = points(s, 2);
        } else {
            s.expectWords(6, 6);
            const int32_t sx = s.number(2), sy = s.number(3), w = s.number(4), h = s.number(5);
            if (kind == "rect")
                corners = {{sx, sy}, {sx + w, sy}, {sx + w, sy + h}, {sx, sy + h}};
            else if (kind == "diamond")
                corners = {{sx, sy + h / 2}, {sx + w / 2, sy}, {sx + w, sy + h / 2}, {sx + w / 2, sy + h}};
            else if (kind == "ellipse")
                corners = ellipse(sx, sy, w, h);
            else
                throw SourceError(s.where, "a stencil is off, rect, diamond, ellipse or poly, not " + kind);
        }
        // All kinds have become corner lists by now. They are shifted to the current cel and
        // filled in the mask, and the filled part is where drawing stays possible.
        std::vector<int32_t> xs, ys;
        for (const Point& p : corners) {
            xs.push_back(x(p.x));
            ys.push_back(y(p.y));
        }
        m.fillPolygon(xs, ys, static_cast<int32_t>(xs.size()));
        mTarget.setStencil(mask, 0, 0);
    }

    ArtMaker& mMaker;
    Made& mMade;
    platform::DrawTarget mTarget;
    // Kept so that copyCel() can tell the current cel from another one.
    int32_t mCel = 0;
    // The top left pixel of the current cel within the picture; only selectCel() changes it.
    int32_t mOriginX = 0, mOriginY = 0;
};

// A picture of several cels carries its grid in the file name: 4 columns and 2 rows add "(4,2)",
// while a single cel adds nothing.
std::string ArtMaker::Made::file() const {
    std::string grid;
    if (columns * rows > 1) grid = "(" + std::to_string(columns) + "," + std::to_string(rows) + ")";
    return "art/image/" + name + grid + ".r16";
}

// The words that start a new block. A word added here also needs its branch in make(), which
// treats anything but "movie" as a picture.
const std::set<std::string>& ArtMaker::openers() {
    static const std::set<std::string> words = {"picture", "movie"};
    return words;
}

ArtMaker::ArtMaker(const Palette& palette, const vrk::ge::gui::ResourceSources& sources, GameFonts& fonts)
    : mPalette(palette), mSources(sources), mFonts(fonts) {}

ArtMaker::~ArtMaker() = default;

// Blocks are made in script order, so a stamp can refer only to pictures from earlier blocks.
void ArtMaker::make(const std::vector<Statement>& statements) {
    for (const Script::Block& block : Script::blocks(statements, openers())) {
        if (block.opener->word(0) == "movie")
            makeMovie(block);
        else
            makePicture(block);
    }
}

void ArtMaker::makePicture(const Script::Block& block) {
    const Statement& s = *block.opener;
    s.expectWords(4, 6);
    // Four words mean a single cel and six a grid; five would be columns without rows, which the
    // range above lets through.
    if (s.size() == 5) throw SourceError(s.where, "a cel grid takes columns and rows");
    Made made;
    made.name = s.word(1);
    made.where = s.where;
    Script::expectNew(mMade, "picture", made.name, s.where);
    made.celWidth = s.number(2);
    made.celHeight = s.number(3);
    if (s.size() == 6) {
        made.columns = s.number(4);
        made.rows = s.number(5);
    }
    // The sides and the grid are tested before the picture is set up, so reset() is not asked for
    // a size of zero or less.
    if (made.celWidth < 1 || made.celHeight < 1 || made.celWidth > MAX_SIDE || made.celHeight > MAX_SIDE)
        throw SourceError(s.where, "a cel side outside 1.." + std::to_string(MAX_SIDE));
    if (made.columns < 1 || made.rows < 1 || made.columns * made.rows > MAX_CELS)
        throw SourceError(s.where, "a cel grid outside 1.." + std::to_string(MAX_CELS) + " cels");
    // The cel and the grid can each be in range while the sheet as a whole is too large, so the
    // full size is tested as well.
    if (!made.picture.reset(made.celWidth * made.columns, made.celHeight * made.rows, 0) ||
        made.picture.getWidth() > 32767 || made.picture.getHeight() > 32767)
        throw SourceError(s.where, "a picture too large");
    {
        // The inner scope ends the canvas before the picture is moved into the list, because the
        // canvas refers to it.
        Canvas canvas(*this, made);
        for (const Statement* step : block.body) canvas.run(*step);
    }
    // Added only once the whole body has run, so a statement that fails leaves no half-drawn
    // picture behind.
    mMade.push_back(std::move(made));
}

void ArtMaker::makeMovie(const Script::Block& block) {
    const Statement& s = *block.opener;
    s.expectWords(5, 5);
    MadeMovie movie;
    movie.name = s.word(1);
    movie.where = s.where;
    Script::expectNew(mMovies, "movie", movie.name, s.where);
    const int32_t width = s.number(2), height = s.number(3);
    movie.framesPerSecond = s.number(4);
    if (width < 1 || height < 1 || width > platform::movie::MAX_SIDE || height > platform::movie::MAX_SIDE)
        throw SourceError(s.where, "a movie side outside 1.." + std::to_string(platform::movie::MAX_SIDE));
    if (movie.framesPerSecond < 1 || movie.framesPerSecond > MAX_FRAMES_PER_SECOND)
        throw SourceError(s.where, "a movie rate outside 1.." + std::to_string(MAX_FRAMES_PER_SECOND) + " frames a second");
    // The loop below creates its canvas at a frame statement and uses it for all others, so any
    // other first statement would find no canvas.
    if (block.body.empty() || block.body.front()->word(0) != "frame")
        throw SourceError(s.where, "a movie's drawing starts with frame");
    // The time of one frame in microseconds, rounded down: 15 frames a second give 66666.
    platform::MovieWriter writer(width, height, 1000000 / movie.framesPerSecond);
    // One picture serves all frames in turn. Its grid stays a single cel, so drawing statements
    // use the coordinates of the whole frame.
    Made frame;
    frame.name = movie.name;
    frame.celWidth = width;
    frame.celHeight = height;
    // Closes the frame drawn last: makes it opaque, brings its colours to R16 precision, and hands
    // it to the writer and the thumbnails. It runs when the next frame begins and once more after
    // the loop.
    const auto finishFrame = [&] {
        // Transparent pixels show black, as the movie's pixels are opaque; the colours take
        // the precision of the game's pictures (R16), so that a frame that stamps a picture
        // shows it as the game does.
        for (int32_t y = 0; y < height; ++y)
            for (uint32_t& p : std::span(frame.picture.row(y), size_t(width))) p |= 0xFF000000u;
        frame.picture.markChanged();
        platform::decodeR16(platform::encodeR16(frame.picture), frame.picture, movie.name);
        // Tested before adding, so a movie of exactly the maximum passes and the next frame fails,
        // reported at that frame's own statement.
        if (writer.getFrameCount() >= platform::movie::MAX_FRAMES)
            throw SourceError(frame.where, "a movie of more than " + std::to_string(platform::movie::MAX_FRAMES) + " frames");
        writer.addFrame(frame.picture);
        // Taken after the colour conversion, so the thumbnail is made from the same pixels as the
        // movie.
        movie.thumbnails.push_back(reduced(frame.picture, THUMBNAIL_SCALE));
    };
    std::unique_ptr<Canvas> canvas;
    for (const Statement* step : block.body) {
        if (step->word(0) != "frame") {
            canvas->run(*step);
            continue;
        }
        step->expectWords(1, 1);
        // There is nothing to close at the first frame statement, when no canvas exists yet.
        if (canvas) finishFrame();
        // The old canvas draws into the picture that is about to be reset, so it goes first. The
        // new one starts with a fresh clip and no stencil, and nothing carries over between
        // frames.
        canvas.reset();
        frame.where = step->where;
        frame.picture.reset(width, height, 0);
        canvas = std::make_unique<Canvas>(*this, frame);
    }
    // No frame statement follows the last frame, so it is closed here. The test for a leading
    // frame above guarantees that there is one.
    finishFrame();
    movie.bytes = writer.finish();
    mMovies.push_back(std::move(movie));
}

// Shrinks a picture by a whole factor, which must be at least 1. Sides are rounded down: a width
// of 100 at scale 8 gives 12 pixels, and the last 4 columns are left out. A side shorter than the
// scale still gives one pixel.
platform::Picture ArtMaker::reduced(const platform::Picture& picture, int32_t scale) {
    platform::Picture out;
    const int32_t w = std::max(picture.getWidth() / scale, 1), h = std::max(picture.getHeight() / scale, 1);
    // If the small picture cannot be set up, it is returned as it is, without pixels being
    // written.
    if (!out.reset(w, h)) return out;
    // Each pixel is the mean of the block it stands for, channel by channel.
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // n counts the pixels really added, which are fewer than a full block when the picture
            // is smaller than the scale.
            uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
            for (int32_t dy = 0; dy < scale && y * scale + dy < picture.getHeight(); ++dy)
                for (int32_t dx = 0; dx < scale && x * scale + dx < picture.getWidth(); ++dx, ++n) {
                    const uint32_t p = picture.row(y * scale + dy)[x * scale + dx];
                    for (int k = 0; k < 4; ++k) sum[k] += (p >> (24 - 8 * k)) & 0xFFu;
                }
            uint32_t mean = 0;
            // Adding half of n rounds to the nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
            // The top byte, alpha, is averaged like the colours and does not weight them.
            for (int k = 0; k < 4; ++k) mean |= ((sum[k] + n / 2) / n) << (24 - 8 * k);
            out.row(y)[x] = mean;
        }
    }
    out.markChanged();
    return out;
}

}  // namespace asset_tools
