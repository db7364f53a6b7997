// Keyframe value texts: numbers, ranges, variable references and terms, the
// sound track, and the track order a range's track name moves.
#include <algorithm>
#include <string>
#include <vector>

#include "EmitterTestSupport.h"

namespace keld::testing {
namespace {

std::vector<std::string> texts(const TermList& terms) {
    std::vector<std::string> out;
    for (const Term& t : terms) out.push_back(t.text);
    return out;
}

std::vector<int32_t> namedTracks() {
    std::vector<int32_t> order;
    for (int32_t id = 0; id < kTrackCount; ++id) {
        if (id != 14) order.push_back(id);
    }
    return order;
}

class ValueTextTest : public EmitterTest {};

TEST_F(ValueTextTest, TextsGiveRangesAndTerms) {
    ParticleEmitter* e = emitter();
    struct Case {
        int32_t track;
        const char* text;
        float minimum;
        float maximum;
        std::vector<std::string> terms;
        int32_t orderFront;  // -1: trackOrder unchanged
    };
    const Case cases[] = {
        {kAlphaTrack, "0.5", 0.5f, 0.5f, {}, -1},
        {kAlphaTrack, "2,1", 2.0f, 2.0f, {}, -1},
        {kAlphaTrack, "1,2,3", 1.0f, 2.0f, {}, -1},
        {kAlphaTrack, "1 , 2", 1.0f, 2.0f, {}, -1},
        {kAlphaTrack, " - 4 ", -4.0f, -4.0f, {}, -1},
        {kAlphaTrack, "1,", 1.0f, 1.0f, {}, -1},
        {kAlphaTrack, ",", 0.0f, 0.0f, {}, -1},
        {kAlphaTrack, "", 0.0f, 0.0f, {}, -1},
        {kAlphaTrack, "abc", 0.0f, 0.0f, {}, -1},
        {kAlphaTrack, "nan", 0.0f, 0.0f, {}, -1},
        {kAlphaTrack, "-inf,2", 0.0f, 2.0f, {}, -1},
        {kAlphaTrack, "1e3,-.5", 1000.0f, 1000.0f, {}, -1},
        {kAlphaTrack, "varSpeed", 1.0f, 1.0f, {"MvarSpeed", "mvarSpeed"}, -1},
        {kAlphaTrack, "varSpeed,3", 1.0f, 3.0f, {"mvarSpeed"}, -1},
        {kAlphaTrack, "0,varSpeed", 0.0f, 1.0f, {"MvarSpeed"}, -1},
        {kAlphaTrack, "5,varA", 5.0f, 1.0f, {"MvarA"}, -1},
        {kAlphaTrack, "varA,", 1.0f, 0.0f, {"mvarA"}, -1},
        {kAlphaTrack, "varA,+", 1.0f, 1.0f, {"MvarA", "mvarA", "+"}, -1},
        {kAlphaTrack, "3,varA,varB", 3.0f, 1.0f, {"MvarB", "MvarA"}, -1},
        {kAlphaTrack, "2,+,rnd5", 2.0f, 2.0f, {"+", "rnd5"}, -1},
        {kAlphaTrack, "x,0,1", 0.0f, 1.0f, {"x"}, 1},
        {kAlphaTrack, "0,1,sx", 0.0f, 1.0f, {"sx"}, 12},
        {kAlphaTrack, "x", 0.0f, 0.0f, {"x"}, -1},
        {kAlphaTrack, "+-", 0.0f, 0.0f, {"+-"}, -1},
        {kSoundTrack, "boom.wav", 0.0f, 0.0f, {"boom.wav"}, -1},
        {kSoundTrack, "boom.wav,bang.wav", 0.0f, 0.0f, {"boom.wav", "bang.wav"}, -1},
        {kSoundTrack, "x,1", 0.0f, 0.0f, {"x", "1"}, -1},
        {kSoundTrack, " a b.wav ", 0.0f, 0.0f, {"ab.wav"}, -1},
        // A space with continuation bytes after it is one malformed character, not a space.
        {kSoundTrack, "a \x80\x80 .wav", 0.0f, 0.0f, {"a \x80\x80.wav"}, -1},
        // Numbers longer than any short buffer still read whole.
        {kAlphaTrack, "0000000000000000000000000000000000000000000000000000000000000000000007", 7.0f, 7.0f, {}, -1},
        {kAlphaTrack, "1,00000000000000000000000000000000000000000000000000000000000000000000009", 1.0f, 9.0f, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" on track " + std::to_string(c.track));
        e->currentTrack = c.track;
        e->trackOrder = namedTracks();
        float minimum = 0.0f;
        float maximum = 0.0f;
        TermList terms;
        e->parseValueText(c.text, minimum, maximum, terms);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(texts(terms), c.terms);
        std::vector<int32_t> expectedOrder = namedTracks();
        if (c.orderFront >= 0) {
            auto it = std::find(expectedOrder.begin(), expectedOrder.end(), c.orderFront);
            std::rotate(expectedOrder.begin(), it, it + 1);
        }
        EXPECT_EQ(e->trackOrder, expectedOrder);
    }
}

TEST_F(ValueTextTest, TermsKeepTheirPlaceInAListAlreadyFilled) {
    ParticleEmitter* e = emitter();
    e->currentTrack = kAlphaTrack;
    TermList terms;
    float minimum = 0.0f, maximum = 0.0f;
    e->parseValueText("+", minimum, maximum, terms);
    e->parseValueText("varA", minimum, maximum, terms);
    e->parseValueText("rnd2", minimum, maximum, terms);
    EXPECT_EQ(texts(terms), (std::vector<std::string>{"MvarA", "mvarA", "+", "rnd2"}));
    EXPECT_EQ(terms.front().id, TERM_MAX_VARIABLE);
    EXPECT_EQ(terms[1].id, TERM_MIN_VARIABLE);
    EXPECT_EQ(std::get<int32_t>(terms.back().argument), 2);
}

TEST_F(ValueTextTest, ASingleTermLeavesTheMinimumAsItWas) {
    ParticleEmitter* e = emitter();
    e->currentTrack = kAlphaTrack;
    TermList terms;
    float minimum = 4.0f, maximum = 9.0f;
    e->parseValueText("u", minimum, maximum, terms);
    EXPECT_EQ(minimum, 4.0f);
    EXPECT_EQ(maximum, 4.0f);
}

TEST_F(ValueTextTest, ATrackNameAbsentFromTheOrderMovesNothing) {
    ParticleEmitter* e = emitter();
    e->currentTrack = kAlphaTrack;
    e->trackOrder = {5, 8, 2};
    TermList terms;
    float minimum = 0.0f, maximum = 0.0f;
    e->parseValueText("x,0,1", minimum, maximum, terms);
    EXPECT_EQ(e->trackOrder, (std::vector<int32_t>{5, 8, 2}));
    e->parseValueText("0,y,1", minimum, maximum, terms);
    EXPECT_EQ(e->trackOrder, (std::vector<int32_t>{2, 5, 8}));
}

}  // namespace
}  // namespace keld::testing
