/*
 * Tests the tools that turn text sources into the game's pictures, movies and sounds. Script
 * expands a source into plain statements that remember where they were written; ArtMaker and
 * SoundMaker then carry those out, with Palette giving the art its colours. The tests write small
 * sources, compare the results with worked values, a golden picture or a second run, and then feed
 * in faulty sources. Nearly every error check looks for a place as well as a message, since the
 * line number is what lets an author find the fault.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "asset_tools/ArtMaker.h"
#include "asset_tools/ContactSheet.h"
#include "asset_tools/GameFonts.h"
#include "asset_tools/Palette.h"
#include "asset_tools/Script.h"
#include "asset_tools/SoundMaker.h"
#include "asset_tools/SourceError.h"
#include "platform/FontFile.h"
#include "platform/MovieReader.h"
#include "platform/PictureFiles.h"
#include "platform/SoundFiles.h"
#include "platform/Streams.h"
#include "support/FixtureFont.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "vrk/ge/gui/ResourceSources.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"

namespace {

using asset_tools::ArtMaker;
using asset_tools::Palette;
using asset_tools::Script;
using asset_tools::SoundMaker;
using asset_tools::SourceError;
using asset_tools::Statement;

// Words of each statement, joined by blanks.
std::vector<std::string> joined(const std::vector<Statement>& statements) {
    std::vector<std::string> out;
    for (const Statement& s : statements) {
        std::string line;
        // Quotes are gone by now, so a single word "a b" looks the same here as two words.
        for (const std::string& w : s.words) line += (line.empty() ? "" : " ") + w;
        out.push_back(line);
    }
    return out;
}

// The text of the SourceError that running f throws, or a note that none was thrown.
template <class F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const SourceError& e) {
        // This handler stands before the general one, so a SourceError's text comes back without
        // the prefix that marks other exceptions.
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not a SourceError: ") + e.what();
    }
    return "no error";
}

// The error is a fragment to be found anywhere in the message. It can therefore leave out the
// folder before the file name, or a limit at the end that may change.
struct ErrorCase {
    std::string text;
    std::string error;
};

// Runs each case's text through run and expects a SourceError that holds the case's error.
template <class Run>
void expectErrors(const std::vector<ErrorCase>& cases, Run&& run) {
    for (const ErrorCase& c : cases) {
        // A mismatch is reported with its source text and the loop goes on, so one run shows every
        // failing case.
        const std::string error = errorOf([&] { run(c.text); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
    }
}

// A folder of art sources: a palette, the fixture font (codes 32..36) as the font ARIAL_10,
// and a string table with a text of those codes.
class ArtFixture : public ::testing::Test {
protected:
    // The pieces depend on each other: the font table's entry "Fix 0 10" leads to the file
    // Fix-plain-10.r16, and the fixture font has glyphs for codes 32 to 36 alone.
    void SetUp() override {
        write("palette.txt",
              "RED game\nDARK_RED game\nskin0 = RED\nground 20 30 40\nlight 240 240 240\n");
        write("resources/fonts.txt", "ARIAL_10 Fix 0 10\n");
        // With its escapes resolved the text is !"#! with the codes 33, 34, 35 and 33, all within
        // the fixture font.
        write("resources/strings/art.txt", ".table Art\nGAME_TITLE \"!\\\"#!\"\n");
        const std::vector<uint8_t> font = platform::encodeFontFile(test::fixtureFont());
        write("program/art/font/Fix-plain-10.r16", std::string(font.begin(), font.end()));
    }
    void write(const std::string& name, const std::string& text) {
        // The folders are made on demand, so a test can write to any relative path.
        std::filesystem::create_directories(std::filesystem::path(folder.file(name)).parent_path());
        platform::writeFileReplacing(folder.file(name), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // The pictures of an art source, made afresh.
    std::vector<ArtMaker::Made> make(const std::string& text) { return made(text).first; }
    // Its pictures and movies.
    std::pair<std::vector<ArtMaker::Made>, std::vector<ArtMaker::MadeMovie>> made(const std::string& text) {
        // Palette, strings and fonts are read again on every call, so a test may rewrite one of
        // those files between two calls and see the effect.
        write("art.txt", text);
        const Palette palette = Palette::read(folder.file("palette.txt"));
        const auto sources = vrk::ge::gui::ResourceSources::read(folder.file("resources"));
        asset_tools::GameFonts fonts(sources, folder.file("program"));
        ArtMaker maker(palette, sources, fonts);
        maker.make(Script::expand(folder.file("art.txt"), ArtMaker::openers()));
        return {maker.made(), maker.movies()};
    }

    test::TempFolder folder{"art_tools"};
};

// One source uses each way of expanding, and the result must be flat: no define, let, for, use or
// include is left, while picture and its end remain.
TEST(AssetScript, MacrosLoopsLetsAndIncludesExpandInPlace) {
    test::TempFolder folder("script");
    std::filesystem::create_directories(folder.file("lib"));
    const std::string library = "define dot X\n  rect $X 0 1 1 c\nend\n";
    platform::writeFileReplacing(folder.file("lib/shapes.txt"), reinterpret_cast<const uint8_t*>(library.data()),
                                 library.size());
    // The values to follow: w is 6, and the braces in ${w}0 end the name before the 0, which gives
    // 60. The macro's argument $i*$w-1 gives 5, 11 and 17 for i from 1 to 3. The second loop
    // includes its last value, so j is 4, 2 and 0, and $$ leaves a plain dollar sign.
    const std::string text =
        "// a comment\n"
        "include lib/shapes.txt\n"
        "let w 2*3\n"
        "let name sky\n"
        "picture p$name $w ${w}0\n"
        "  for i 1 3\n"
        "    use dot $i*$w-1\n"
        "  end\n"
        "  for j 4 0 -2\n"
        "    line $j \"a b\" $$x\n"
        "  end\n"
        "end\n";
    platform::writeFileReplacing(folder.file("art.txt"), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // The list names the words that open a block closed by end, beside the script's own define and
    // for.
    const std::vector<Statement> s = Script::expand(folder.file("art.txt"), {"picture"});
    EXPECT_EQ(joined(s), (std::vector<std::string>{"picture psky 6 60", "rect 5 0 1 1 c", "rect 11 0 1 1 c",
                                                   "rect 17 0 1 1 c", "line 4 a b $x", "line 2 a b $x", "line 0 a b $x",
                                                   "end"}));
    // Each statement names where it was written and what it came through.
    EXPECT_EQ(s[1].where, folder.file("lib/shapes.txt") + ":2 (use of dot at " + folder.file("art.txt") + ":7 (i=1 of " +
                              folder.file("art.txt") + ":6))");
    // Minus 20, less 3 because 7/2 drops its fraction, plus 1 from 9%4, makes -22.
    EXPECT_EQ(Script::evaluate("-(2+3)*4-7/2+9%4", "x"), -22);
}

TEST(AssetScript, FaultsNameTheirPlace) {
    expectErrors({
        {"use nothing\n", "a.txt:1: no macro nothing"},
        {"define m A\nend\nuse m\n", "a.txt:3: m takes 1 values, not 0"},
        {"define m\nend\ndefine m\nend\n", "a.txt:3: the macro m is defined twice"},
        {"for i 1 3\nrect\n", "a.txt:1: for without its end"},
        {"\npicture x $nope\n", "a.txt:2: $nope names nothing here"},
        {"for i 1/0 2\nend\n", "a.txt:1: not an integer expression: 1/0 (division by zero)"},
        {"for i 0 1 0\nend\n", "a.txt:1: a loop step of 0"},
        {"for i 0 2000000\nend\n", "a.txt:1: a loop of more than"},
        {"define m\nuse m\nend\nuse m\n", "nested deeper than 32"},
        {"include ../x.txt\n", "a.txt:1: an included file must lie below"},
        {"include missing.txt\n", "a.txt:1: cannot read"},
    }, [](const std::string& text) { Script::expandText(text, "a.txt", {"picture"}); });
}

TEST(AssetPalette, ColoursComeFromTheGameByNameAndShadeByStep) {
    test::TempFolder folder("palette");
    const std::string text = "RED game\nskin0 = RED\nground 20 30 40\n";
    platform::writeFileReplacing(folder.file("p.txt"), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const Palette p = Palette::read(folder.file("p.txt"));
    // An alias takes the value of the name it points to, here the game's own RED.
    EXPECT_EQ(p.color("skin0", "x"), vrk::ge::id::GameColor::get(vrk::ge::id::GameColorID::RED).toARGB());
    EXPECT_EQ(p.color("ground", "x"), 0xff141e28u);
    // The fraction is dropped: 20, 30 and 40 become 15, 22 (from 22.5) and 30, which is 0f 16 1e.
    EXPECT_EQ(p.color("ground-1", "x"), 0xff0f161eu);       // three quarters
    // Each part gains a third of its distance to 255: 20 + 78 is 98, 30 + 75 is 105 and 40 + 71 is
    // 111, which is 62 69 6f.
    EXPECT_EQ(p.color("ground+1", "x"), 0xff62696fu);       // a third of the way to white
    // The step may be an expression. Two steps down turn 15, 22 and 30 into 11, 16 and 22, and an
    // opacity of 50 percent gives the alpha 0x80, rounded up from 127.5.
    EXPECT_EQ(p.color("ground-(1+1)@50", "x"), 0x800b1016u);
    EXPECT_EQ(p.color("clear", "x"), 0u);

    expectErrors({
        {"NOT_A_GAME_COLOUR game\n", "p.txt:1: no GameColor NOT_A_GAME_COLOUR"},
        {"a 1 2 300\n", "p.txt:1: a component outside 0..255"},
        {"a 1 2 3\na 1 2 3\n", "p.txt:2: the colour a is given twice"},
        {"b = nowhere\n", "p.txt:1: no colour nowhere in the palette"},
        {"c 1 2\n", "p.txt:1: a colour is NAME R G B"},
    }, [&](const std::string& text) {
        // Overwrites the file that p came from; p was read before and keeps its colours for the
        // checks below.
        platform::writeFileReplacing(folder.file("p.txt"), reinterpret_cast<const uint8_t*>(text.data()), text.size());
        Palette::read(folder.file("p.txt"));
    });
    // The second argument is the place that an error starts with, which is why the lookups that
    // should succeed can pass a mere x.
    EXPECT_NE(errorOf([&] { p.color("ground@101", "here:3"); }).find("here:3: an opacity above 100"), std::string::npos);
    EXPECT_NE(errorOf([&] { p.color("ground*2", "here:4"); }).find("here:4: not a colour"), std::string::npos);
}

// Every drawing statement on one small sheet of cels, against a golden picture; and the same
// source makes the same bytes twice.
TEST_F(ArtFixture, EveryShapeDrawsAsTheGoldenShowsAndTwiceAlike) {
    // The sheet has 4 by 2 cels of 40 by 32, and cel 7 is left undrawn. The glyph comes first
    // because stamp finds only pictures made earlier. In cel 6 the slanted lines start at x from
    // -32 to 40, so the first and last run past the cel's sides and the stencil has something to
    // cut off. Any change to this source needs a new golden picture.
    const std::string source =
        "picture glyph 8 8\n"
        "  ellipse 0 0 8 8 RED\n"
        "  rect 3 3 2 2 light\n"
        "end\n"
        "picture shapes 40 32 4 2\n"
        "  cel 0\n"
        "  fill ground\n"
        "  rect 2 2 10 6 skin0\n"
        "  frame 14 2 10 6 light\n"
        "  bevel 26 2 12 8 light DARK_RED\n"
        "  line 2 30 38 12 light\n"
        "  cel 1\n"
        "  poly skin0 4,28 20,4 36,28\n"
        "  outline light 4,28 20,4 36,28\n"
        "  polyline ground 0,0 39,31\n"
        "  cel 2 0\n"
        "  ellipse 2 2 36 20 skin0\n"
        "  ring 2 2 36 20 light\n"
        "  diamond 4 22 30 10 ground+2\n"
        "  cel 3\n"
        "  block 4 4 32 16 10 skin0 DARK_RED\n"
        "  diamond_outline 0 0 40 32 light@50\n"
        "  cel 4\n"
        "  fill ground\n"
        "  label ARIAL_10 Art GAME_TITLE 20 12 light center\n"
        "  label ARIAL_10 Art GAME_TITLE 39 28 RED right\n"
        "  stamp glyph 2 20\n"
        "  cel 5\n"
        "  copy 4\n"
        "  rect 0 0 40 4 clear\n"
        "  cel 6\n"
        "  stencil diamond 0 0 40 32\n"
        "  for i 0 9\n"
        "    line $i*8-32 32 $i*8 0 skin0\n"
        "  end\n"
        "  stencil off\n"
        "  clip 0 0 20 32\n"
        "  rect 0 14 40 4 light\n"
        "end\n";
    const std::vector<ArtMaker::Made> made = make(source);
    ASSERT_EQ(made.size(), 2u);
    // Pictures come in the order of the source. A sheet of several cels carries its columns and
    // rows in the file name; a single cel has no such suffix.
    EXPECT_EQ(made[1].file(), "art/image/shapes(4,2).r16");
    EXPECT_EQ(made[0].file(), "art/image/glyph.r16");
    EXPECT_TRUE(test::matchesGolden(made[1].picture, "tools/golden/art_shapes.png"));
    EXPECT_EQ(platform::encodeR16(make(source)[1].picture), platform::encodeR16(made[1].picture));
}

TEST_F(ArtFixture, UnknownColoursFontsStringsAndStatementsNameTheLine) {
    expectErrors({
        {"picture p 4 4\n  rect 0 0 1 1 purple\nend\n", "art.txt:2: no colour purple in the palette"},
        {"picture p 4 4\n  label NO_FONT Art GAME_TITLE 0 0 RED\nend\n", "art.txt:2: no font NO_FONT in the font table"},
        {"picture p 4 4\n  label ARIAL_10 Art NO_TEXT 0 0 RED\nend\n", "art.txt:2: no string NO_TEXT in the table Art"},
        {"picture p 4 4\n  label ARIAL_10 Nope GAME_TITLE 0 0 RED\nend\n", "art.txt:2: no string GAME_TITLE in the table Nope"},
        {"picture p 4 4\n  label ARIAL_10 Art GAME_TITLE 0 0 RED middle\nend\n", "art.txt:2: an alignment is"},
        {"picture p 4 4\n  smudge 1\nend\n", "art.txt:2: no drawing statement smudge"},
        {"picture p 4 4\n  rect 0 0 1 RED\nend\n", "art.txt:2: rect takes 5 values, not 4"},
        {"picture p 4 4 2 1\n  cel 2\nend\n", "art.txt:2: no cel 2 in p"},
        {"picture p 4 4\nend\npicture p 4 4\nend\n", "art.txt:3: the picture p is made twice"},
        {"picture p 0 4\nend\n", "art.txt:1: a cel side outside"},
        {"picture p 4 4\n  stamp q 0 0\nend\n", "art.txt:2: no picture q made before this one"},
        {"rect 0 0 1 1 RED\n", "art.txt:1: a source holds movies or pictures, not rect"},
        {"picture p 4 4\n", "art.txt:1: picture without its end"},
        {"picture \"a b\" 4 4\nend\n", "art.txt:1: a picture name is letters"},
    }, [&](const std::string& text) { make(text); });
    // A font whose file does not read.
    write("resources/fonts.txt", "ARIAL_10 Gone 0 10\n");
    // The table now names a font with no file behind it. The error carries the label's line, the
    // place where the font is needed.
    EXPECT_NE(errorOf([&] { make("picture p 4 4\n  label ARIAL_10 Art GAME_TITLE 0 0 RED\nend\n"); })
                  .find("art.txt:2: the font ARIAL_10 does not read"),
              std::string::npos);
}

// A movie's frames are drawn as pictures are, stamps of earlier pictures included, black
// where nothing is drawn and in the colours the game's pictures keep; its file reads back
// frame by frame at its rate.
TEST_F(ArtFixture, AMovieIsFramesDrawnAsPicturesAre) {
    // The loop makes three frames with the dot at x = 0, 4 and 8, and the bare frame at the end
    // makes a fourth with nothing drawn.
    const auto [pictures, movies] = made(
        "picture dot 4 4\n"
        "  fill RED\n"
        "end\n"
        "movie clip 16 8 10\n"
        "  for i 0 2\n"
        "    frame\n"
        "    rect 0 0 16 8 ground\n"
        "    stamp dot $i*4 2\n"
        "  end\n"
        "  frame\n"
        "end\n");
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(movies.size(), 1u);
    const ArtMaker::MadeMovie& movie = movies[0];
    EXPECT_EQ(movie.file(), "clip.avi");
    ASSERT_EQ(movie.thumbnails.size(), 4u);
    EXPECT_EQ(movie.thumbnails[0].getWidth(), 4);
    EXPECT_EQ(movie.thumbnails[0].getHeight(), 2);
    // A colour as the game's pictures keep it.
    const auto kept = [](uint32_t argb) {
        // Sends a single pixel through the same encoding that pictures go through, so the expected
        // colour has been rounded in the same way and can be compared exactly.
        platform::Picture one, read;
        one.reset(1, 1, argb);
        platform::decodeR16(platform::encodeR16(one), read, "colour");
        return read.getPixel(0, 0);
    };
    const uint32_t red = kept(vrk::ge::id::GameColor::get(vrk::ge::id::GameColorID::RED).toARGB());
    const uint32_t ground = kept(0xff141e28u);
    platform::MovieReader reader;
    ASSERT_TRUE(reader.open(movie.bytes, "clip.avi"));
    // Ten frames a second last 100000 microseconds each.
    EXPECT_EQ(reader.getFrameMicros(), 100000);
    ASSERT_EQ(reader.getFrameCount(), 4);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.nextFrame());
        // The dot covers x from i*4 to i*4+3 and y from 2 to 5. Two opposite corners must be red,
        // while the pixel to the right of it and the one above it must be ground. For i = 2 that
        // is red at (8,2) and (11,5), ground at (12,2) and (8,1).
        EXPECT_EQ(reader.getFrame().getPixel(i * 4, 2), red);
        EXPECT_EQ(reader.getFrame().getPixel(i * 4 + 3, 5), red);
        EXPECT_EQ(reader.getFrame().getPixel(i * 4 + 4, 2), ground);
        EXPECT_EQ(reader.getFrame().getPixel(i * 4, 1), ground);
    }
    ASSERT_TRUE(reader.nextFrame());
    // Opaque black all over also shows that nothing of the third frame carries over into the
    // fourth.
    for (uint32_t p : reader.getFrame().pixels()) ASSERT_EQ(p, 0xff000000u);

    // A drawing statement before the first frame is reported at the movie's own line, not at the
    // statement's. Stamps follow the same order rule as in pictures: one made later in the source
    // cannot be used.
    expectErrors({
        {"movie m 16 8 10\n  rect 0 0 1 1 RED\nend\n", "art.txt:1: a movie's drawing starts with frame"},
        {"movie m 16 8 0\n  frame\nend\n", "art.txt:1: a movie rate outside 1..200"},
        {"movie m 4096 8 10\n  frame\nend\n", "art.txt:1: a movie side outside 1..2048"},
        {"movie m 16 8 10\n  frame 2\nend\n", "art.txt:2: frame takes 0 values, not 1"},
        {"movie m 16 8 10\n  frame\nend\nmovie m 4 4 10\n  frame\nend\n", "art.txt:4: the movie m is made twice"},
        {"movie m 16 8 10\n  frame\n  stamp later 0 0\nend\npicture later 4 4\nend\n",
         "art.txt:3: no picture later made before this one"},
    }, [&](const std::string& text) { made(text); });
}

TEST(AssetSounds, NotesMixToAPeakOfMinusThreeDecibelsAndRepeatExactly) {
    // "at 0" moves the time back to the start, so E5 sounds together with A4 instead of after it.
    // The noise then begins at 150 ms, after the chord's 100 ms and the rest of 50.
    const std::string text =
        "sound chord 8000\n"
        "  voice square\n"
        "  envelope 0 0 100 0\n"
        "  note A4 100\n"
        "  at 0\n"
        "  voice sine\n"
        "  note E5 100\n"
        "  rest 50\n"
        "  voice noise 3\n"
        "  envelope 5 20 50 30\n"
        "  bend 1200\n"
        "  note 880 20\n"
        "end\n";
    // A new SoundMaker for each run, so that no state of the first, such as that of the noise, can
    // reach the second.
    auto makeOnce = [&] {
        SoundMaker maker;
        maker.make(Script::expandText(text, "s.txt", SoundMaker::openers()));
        return maker.made();
    };
    const std::vector<SoundMaker::Made> made = makeOnce();
    ASSERT_EQ(made.size(), 1u);
    const platform::SoundSamples& sound = made[0].sound;
    EXPECT_EQ(sound.rate, 8000);
    EXPECT_EQ(sound.channels, 1);
    // 100 ms of chord, 50 ms rest, 20 ms of noise and its 30 ms release.
    EXPECT_EQ(sound.frames(), 1600);
    int32_t peak = 0;
    // Widened first, so that both arguments of max have the same type and the magnitude of -32768
    // fits.
    for (int16_t v : sound.samples) peak = std::max(peak, std::abs(int32_t{v}));
    // 32767 times 10 to the power of -3/20, about 0.7079, is 23197.
    EXPECT_EQ(peak, 23197);  // -3 dBFS
    EXPECT_EQ(platform::encodeWAV(makeOnce()[0].sound), platform::encodeWAV(sound));

    EXPECT_DOUBLE_EQ(SoundMaker::frequency("A4", "x"), 440.0);
    // C4 lies nine semitones below A4: 440 times 2 to the power of -9/12. A flat and the sharp
    // below it name the same pitch.
    EXPECT_NEAR(SoundMaker::frequency("C4", "x"), 261.6256, 1e-3);
    EXPECT_NEAR(SoundMaker::frequency("Eb5", "x"), SoundMaker::frequency("D#5", "x"), 1e-9);

    // That a sound plays no note is known only at its end, yet the error names the line where the
    // sound opens. The cases without a rate also show that it may be left out.
    expectErrors({
        {"sound s\n  note H4 10\nend\n", "s.txt:2: not a pitch: H4"},
        {"sound s\n  voice organ\nend\n", "s.txt:2: no voice organ"},
        {"sound s\n  note A4 40000\nend\n", "s.txt:2: a time outside 1..30000 ms"},
        {"sound s\n  rest 10\nend\n", "s.txt:1: the sound s plays no note"},
        {"sound s\n  hum\nend\n", "s.txt:2: no sound statement hum"},
        {"sound s 100\nend\n", "s.txt:1: a rate outside"},
    }, [](const std::string& text) {
        SoundMaker maker;
        maker.make(Script::expandText(text, "s.txt", SoundMaker::openers()));
    });
}

}  // namespace
