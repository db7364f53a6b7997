// The progress value model: holding the value in the range, what each
// operation calls through the virtual table (the widgets redraw from their
// setValue), and fractions, an empty range's included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/progress/Progress.h"

namespace keld {
namespace {

// Journals the calls that reach the overrides, as a widget would take them.
class JournalingProgress : public Progress {
public:
    using Progress::Progress;
    void setValue(bool force, double newValue) override {
        calls.push_back(std::string("setValue ") + (force ? "forced " : "") + std::to_string(int(newValue)));
        Progress::setValue(force, newValue);
        shownFraction = getFraction();
    }
    double getValue() const override {
        ++reads;
        return Progress::getValue();
    }
    std::vector<std::string> calls;
    double shownFraction = -1.0;
    mutable int reads = 0;
};

using Calls = std::vector<std::string>;

TEST(Progress, RequestsAreCappedThenRaised) {
    struct Row {
        double minimum, maximum, request, stored;
    } rows[] = {
        {0, 10, 5, 5}, {0, 10, 11, 10}, {0, 10, -1, 0},
        // An inverted range stores the minimum whatever is asked.
        {5, 2, 0, 5}, {5, 2, 3, 5}, {5, 2, 9, 5},
    };
    for (const Row& row : rows) {
        Progress model(row.minimum, row.maximum, row.request);
        EXPECT_EQ(model.getValue(), row.stored) << row.minimum << " " << row.maximum << " " << row.request;
        Progress set;
        set.minimum = row.minimum;
        set.maximum = row.maximum;
        set.setValue(true, row.request);
        EXPECT_EQ(set.getValue(), row.stored) << row.request;
    }
    Progress fresh;
    EXPECT_EQ(fresh.getMinimum(), 0);
    EXPECT_EQ(fresh.getMaximum(), 1);
    EXPECT_EQ(fresh.getValue(), 0);
    EXPECT_EQ(Progress(2, 12, 4).getRange(), 10);
    // A NaN request stays NaN: ordered comparisons let it through.
    fresh.setValue(true, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(fresh.getValue()));
}

TEST(Progress, RangeChangesEndInAForcedSetValue) {
    struct Row {
        const char* what;
        void (*change)(Progress&);
        Calls calls;
        double value;
    } rows[] = {
        {"same range", [](Progress& p) { p.setRange(0, 1); }, {}, 0},
        {"new range", [](Progress& p) { p.setRange(0, 10); }, {"setValue forced 0"}, 0},
        {"minimum", [](Progress& p) { p.setMinimum(0); }, {"setValue forced 0"}, 0},
        {"maximum", [](Progress& p) { p.setMaximum(1); }, {"setValue forced 0"}, 0},
        {"unforced same value", [](Progress& p) { p.setValue(false, 0); }, {"setValue 0"}, 0},
        {"progress", [](Progress& p) { p.setProgress(false, 1); }, {"setValue 1"}, 1},
    };
    for (const Row& row : rows) {
        JournalingProgress model;
        row.change(model);
        EXPECT_EQ(model.calls, row.calls) << row.what;
        EXPECT_EQ(model.Progress::getValue(), row.value) << row.what;
    }
    // The three-value constructor calls no override.
    JournalingProgress built(0, 10, 20);
    EXPECT_TRUE(built.calls.empty());
    EXPECT_EQ(built.reads, 0);
    EXPECT_EQ(built.value, 10);
}

TEST(Progress, AMinimumAboveTheValueRaisesIt) {
    JournalingProgress model(0, 10, 1);
    model.setMinimum(3);
    EXPECT_EQ(model.value, 3);
    EXPECT_EQ(model.calls, Calls{"setValue forced 1"});
    // The override reads the held value's fraction after the base ran.
    EXPECT_DOUBLE_EQ(model.shownFraction, 0.0);
    model.setMaximum(5);
    EXPECT_DOUBLE_EQ(model.shownFraction, 0.0);
    model.setValue(false, 4);
    EXPECT_DOUBLE_EQ(model.shownFraction, 0.5);
    // An unchanged value, unforced, stores nothing anew.
    model.value = 4;
    model.Progress::setValue(false, 4);
    EXPECT_EQ(model.value, 4);
}

TEST(Progress, Fractions) {
    Progress tens(10, 20, 10);
    EXPECT_DOUBLE_EQ(tens.fractionOf(15), 0.5);
    EXPECT_DOUBLE_EQ(tens.fractionOf(25), 1.5);
    EXPECT_DOUBLE_EQ(tens.fractionOf(5), -0.5);

    JournalingProgress hundreds(100, 200, 100);
    hundreds.setFraction(0.25);
    EXPECT_EQ(hundreds.calls, Calls{"setValue 125"});
    EXPECT_DOUBLE_EQ(hundreds.value, 125);
    hundreds.reads = 0;
    EXPECT_DOUBLE_EQ(hundreds.getFraction(), 0.25);
    EXPECT_DOUBLE_EQ(hundreds.getProgress(), 125);
    // Both read through the virtual getValue.
    EXPECT_EQ(hundreds.reads, 2);

    // An empty range has fraction 0, never a NaN a widget would truncate.
    Progress empty(4, 4, 4);
    EXPECT_EQ(empty.getFraction(), 0.0);
    EXPECT_EQ(empty.fractionOf(9), 0.0);
}

}  // namespace
}  // namespace keld
