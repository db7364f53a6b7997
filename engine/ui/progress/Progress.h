#pragma once
// The value model of every widget that shows or edits a number in a range:
// progress bars, progress rings, sliders and colour sliders inherit it as a
// second base. It keeps a minimum, a maximum and a value held inside them,
// and converts between the value and its fraction of the range; it draws
// nothing and sends no event. Widgets override setValue (running this one
// first) to redraw: every range change ends in a forced setValue through
// the virtual table, and force is the one way to redraw an unchanged value.
namespace keld {

class Progress {
public:
    Progress() = default;
    // The ends as given, the value held as setValue holds it; no virtual
    // call is made.
    Progress(double minimumValue, double maximumValue, double initialValue);
    virtual ~Progress() = default;

    // Nothing when both ends are the stored ones; otherwise stores them and
    // applies the value again.
    virtual void setRange(double minimumValue, double maximumValue);
    // Store the end (even an equal one) and apply the value again.
    virtual void setMinimum(double minimumValue);
    virtual void setMaximum(double maximumValue);
    virtual double getRange() const { return maximum - minimum; }
    virtual double getMinimum() const { return minimum; }
    virtual double getMaximum() const { return maximum; }
    // Unforced, the stored value changes nothing. Otherwise capped at the
    // maximum, then raised to the minimum (a NaN is stored as it is).
    virtual void setValue(bool force, double newValue);
    virtual double getValue() const { return value; }
    // setValue and getValue through the virtual table.
    virtual void setProgress(bool force, double newValue) { setValue(force, newValue); }
    virtual double getProgress() const { return getValue(); }
    // fractionOf the stored value.
    virtual double getFraction() const { return fractionOf(getValue()); }
    // (v - minimum) / range, unclamped; 0 for an empty range.
    virtual double fractionOf(double v) const;
    // The value at that fraction of the range, unforced.
    virtual void setFraction(double fraction);

    double minimum = 0.0;
    double maximum = 1.0;
    double value = 0.0;

private:
    // Capped at the maximum, then raised to the minimum.
    double held(double v) const;
};

}  // namespace keld
