#pragma once
// The colour theme of the board's panels. One theme object is created at
// start-up and kept for the whole run; before that (or in tests without one)
// readers get empty texts: an empty style declaration, an invalid colour name.
#include <QString>

namespace GTopic {

class Topic {
 public:
    // Style-sheet declarations the bar and panel sheets insert.
    virtual QString panelBackground() const = 0;
    virtual QString panelBackground2() const = 0;
    // Colour names.
    virtual QString iconColour() const = 0;
    virtual QString iconColour2() const = 0;
    virtual QString textColour() const = 0;
    virtual QString textColour2() const = 0;

 protected:
    ~Topic() = default;
};

// White icons and texts on a dark translucent panel.
class White final : public Topic {
 public:
    QString panelBackground() const override;
    QString panelBackground2() const override;
    QString iconColour() const override;
    QString iconColour2() const override;
    QString textColour() const override;
    QString textColour2() const override;
};

// The process-wide theme; null until start-up sets it. Not owned.
Topic* current();
void setCurrent(Topic* topic);

// A getter of the current theme, or an empty text when there is none:
//   GTopic::read(&GTopic::Topic::textColour)
QString read(QString (Topic::*getter)() const);

}  // namespace GTopic
