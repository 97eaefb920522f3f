#include <gtest/gtest.h>

#include "ContactSheet.h"
#include "GuiTestSupport.h"

using namespace juce;

// Writes the review sheet of every look-and-feel at 1x and 2x into the build
// folder (contact-sheet.png) and checks that both scales drew the same thing.
TEST (ContactSheet, WritesEveryLookAndFeelAtBothScales)
{
    qvtest::ScopedMainLookAndFeel scope;

    const File file (QVKRT_CONTACT_SHEET_PATH);
    ASSERT_TRUE (qvtest::writeContactSheet (file));
    ASSERT_TRUE (file.existsAsFile());

    const auto written = ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (written.isValid());

    const auto small = qvtest::createContactSheet (1.0f);
    const auto large = qvtest::createContactSheet (2.0f);
    EXPECT_EQ (written.getWidth(), large.getWidth());
    EXPECT_EQ (written.getHeight(), small.getHeight() + large.getHeight() + 8);

    // The 2x sheet scaled down looks like the 1x sheet: compare the mean
    // brightness of coarse cells.
    const auto cellMean = [] (const Image& image, int cx, int cy, int cell) {
        double sum = 0;
        for (int y = cy * cell; y < (cy + 1) * cell; ++y)
            for (int x = cx * cell; x < (cx + 1) * cell; ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return sum / (cell * cell);
    };

    int differing = 0, cells = 0;
    for (int cy = 0; cy < small.getHeight() / 16; ++cy)
        for (int cx = 0; cx < small.getWidth() / 16; ++cx, ++cells)
            if (std::abs (cellMean (small, cx, cy, 16) - cellMean (large, cx, cy, 32)) > 0.08)
                ++differing;

    EXPECT_LT (differing, cells / 20) << "of " << cells;
}
