// The progress value model.
#include "engine/ui/progress/Progress.h"

namespace keld {

Progress::Progress(double minimumValue, double maximumValue, double initialValue)
    : minimum(minimumValue), maximum(maximumValue), value(held(initialValue)) {}

double Progress::held(double v) const {
    if (v > maximum) v = maximum;
    if (v < minimum) v = minimum;
    return v;
}

void Progress::setRange(double minimumValue, double maximumValue) {
    if (minimumValue == minimum && maximumValue == maximum) return;
    minimum = minimumValue;
    maximum = maximumValue;
    setValue(true, value);
}

void Progress::setMinimum(double minimumValue) {
    minimum = minimumValue;
    setValue(true, value);
}

void Progress::setMaximum(double maximumValue) {
    maximum = maximumValue;
    setValue(true, value);
}

void Progress::setValue(bool force, double newValue) {
    if (!force && newValue == value) return;
    value = held(newValue);
}

double Progress::fractionOf(double v) const {
    const double range = maximum - minimum;
    // An empty range has no fraction; widgets turn the answer into pixels.
    if (range == 0.0) return 0.0;
    return (v - minimum) / range;
}

void Progress::setFraction(double fraction) { setValue(false, (maximum - minimum) * fraction + minimum); }

}  // namespace keld
