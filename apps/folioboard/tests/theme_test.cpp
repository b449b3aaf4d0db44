#include <gtest/gtest.h>

#include <QColor>

#include "apps/folioboard/src/theme.h"

namespace {

TEST(Theme, ReadersGetEmptyTextsUntilAThemeExists) {
    GTopic::setCurrent(nullptr);
    EXPECT_TRUE(GTopic::read(&GTopic::Topic::panelBackground).isEmpty());
    EXPECT_FALSE(QColor(GTopic::read(&GTopic::Topic::textColour)).isValid());

    GTopic::White white;
    GTopic::setCurrent(&white);
    EXPECT_EQ(GTopic::read(&GTopic::Topic::panelBackground), "background:rgba(0,0,0,0.65)");
    EXPECT_EQ(GTopic::read(&GTopic::Topic::iconColour), "#ffffff");
    EXPECT_EQ(QColor(GTopic::read(&GTopic::Topic::textColour)), QColor(Qt::white));
    GTopic::setCurrent(nullptr);
}

}  // namespace
