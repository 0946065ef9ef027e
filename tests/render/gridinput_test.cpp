// The painted grid's mouse input: each event reaches the picture or label it lies on, as the
// controls of a form get them, with X and Y in twips relative to that control.
#include "render/sheetgrid.h"
#include "tests/support/mouse.h"
#include "tests/support/programtest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::doubleClick;
using testsupport::move;
using testsupport::press;
using testsupport::release;
using Events = std::vector<std::string>;

// The grid below a toolbar of 600 twips: page rows 0 and 1 shown, and the label of cell 19
// ("I1 sensor") reaching from 300 twips into its cell over cell 20.
class GridInput : public testsupport::ProgramTest {
protected:
    GridInput()
    {
        grid.resize(18 * 32, 2 * 32);
        grid.setOrigin(0, 600);
        for (int k = 0; k < 36; ++k) {
            render::GridImage& image = grid.Casella(k);
            image.setLeft((k % 18) * 480);
            image.setTop(600 + (k / 18) * 480);
            image.setSide(480);
            image.setVisible(true);
        }
        render::GridLabel& label = grid.CasellaText(19);
        label.setLeft(480 + 300);
        label.setTop(600 + 480);
        label.setCaption(QStringLiteral("I1 sensor"));
        label.setVisible(true);
        // A label hidden or without a caption takes nothing.
        grid.CasellaText(2).setLeft(2 * 480);
        grid.CasellaText(2).setTop(600);
        grid.CasellaText(2).setCaption(QStringLiteral("hidden"));
        grid.CasellaText(3).setVisible(true);

        auto record = [this](const char* name) {
            return [this, name](int index, int button, int shift, float x, float y) {
                events.push_back(std::string(name) + " " + std::to_string(index) + " b" + std::to_string(button) + " s"
                                 + std::to_string(shift) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
            };
        };
        auto single = [this](const char* name) {
            return [this, name](int index) { events.push_back(std::string(name) + " " + std::to_string(index)); };
        };
        QObject::connect(&grid, &render::SheetGrid::imageMouseDown, record("image down"));
        QObject::connect(&grid, &render::SheetGrid::imageMouseMove, record("image move"));
        QObject::connect(&grid, &render::SheetGrid::imageMouseUp, record("image up"));
        QObject::connect(&grid, &render::SheetGrid::imageClick, single("image click"));
        QObject::connect(&grid, &render::SheetGrid::imageDblClick, single("image dblclick"));
        QObject::connect(&grid, &render::SheetGrid::labelMouseDown, record("label down"));
        QObject::connect(&grid, &render::SheetGrid::labelMouseMove, record("label move"));
        QObject::connect(&grid, &render::SheetGrid::labelDblClick, single("label dblclick"));
    }

    // The pixel of the grid at twips of the window.
    static QPoint at(int xTwips, int yTwips) { return QPoint(xTwips / 15, (yTwips - 600) / 15); }

    render::SheetGrid grid;
    Events events;
};

TEST_F(GridInput, APressGoesToTheLabelOverThePictureElseToThePicture)
{
    const QRect label = grid.pixelRect(grid.CasellaText(19));
    ASSERT_FALSE(label.isEmpty());
    // Over the label where it lies on cell 20, then on cell 20 below the label's text.
    const QPoint onLabel(label.left() + 30, label.top() + 2);
    press(&grid, onLabel);
    release(&grid, onLabel);
    const QPoint onPicture = at(2 * 480 + 240, 600 + 480 + 450);
    ASSERT_FALSE(label.contains(onPicture));
    press(&grid, onPicture, Qt::RightButton, Qt::ShiftModifier);
    release(&grid, onPicture, Qt::RightButton, Qt::ShiftModifier);
    // A hidden label and one without a caption take nothing: the pictures under them do.
    press(&grid, at(2 * 480 + 60, 600 + 60), Qt::LeftButton, Qt::ControlModifier);
    release(&grid, at(2 * 480 + 60, 600 + 60), Qt::LeftButton, Qt::ControlModifier);

    const int labelX = (label.left() + 30) * 15 - (480 + 300);
    EXPECT_EQ(events, (Events{
                          "label down 19 b1 s0 " + std::to_string(labelX) + ",30",
                          "image down 20 b2 s1 240,450",
                          "image up 20 b2 s1 240,450",
                          "image click 20",
                          "image down 2 b1 s2 60,60",
                          "image up 2 b1 s2 60,60",
                          "image click 2",
                      }));
}

TEST_F(GridInput, ThePressedPictureKeepsTheMouseTillTheRelease)
{
    press(&grid, at(3 * 480 + 240, 600 + 240));
    // Moves with the button held go to cell 3, also beyond its right edge and above the grid.
    move(&grid, at(4 * 480 + 240, 600 + 240), Qt::LeftButton);
    move(&grid, at(3 * 480 + 240, 600 + 960), Qt::LeftButton);
    // Released over another cell: the release goes to the pressed picture, and nothing clicks.
    release(&grid, at(5 * 480 + 30, 600 + 30));
    // Without a button a move goes to the picture under the pointer.
    move(&grid, at(6 * 480 + 15, 600 + 15));
    EXPECT_EQ(events, (Events{
                          "image down 3 b1 s0 240,240",
                          "image move 3 b1 s0 720,240",
                          "image move 3 b1 s0 240,960",
                          "image up 3 b1 s0 990,30",
                          "image move 6 b0 s0 15,15",
                      }));
}

TEST_F(GridInput, APressOnALabelEndsWithNoEventOfThePictureBelow)
{
    const QRect label = grid.pixelRect(grid.CasellaText(19));
    const QPoint onLabel(label.left() + 2, label.top() + 2);
    press(&grid, onLabel, Qt::RightButton);
    move(&grid, onLabel + QPoint(64, 0), Qt::RightButton);
    release(&grid, onLabel, Qt::RightButton);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rfind("label down 19 b2", 0), 0u) << events[0];
    EXPECT_EQ(events[1].rfind("label move 19 b2", 0), 0u) << events[1];
}

// Qt delivers a press, a release, the double click and a release; the double click replaces
// the second press, and its release clicks nothing.
TEST_F(GridInput, ADoubleClickRaisesOnlyTheDoubleClick)
{
    const QPoint cell = at(4 * 480 + 90, 600 + 90);
    doubleClick(&grid, cell);
    EXPECT_EQ(events, (Events{
                          "image down 4 b1 s0 90,90",
                          "image up 4 b1 s0 90,90",
                          "image click 4",
                          "image dblclick 4",
                          "image up 4 b1 s0 90,90",
                      }));

    events.clear();
    const QRect label = grid.pixelRect(grid.CasellaText(19));
    doubleClick(&grid, label.topLeft() + QPoint(2, 2));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rfind("label down 19 b1", 0), 0u) << events[0];
    EXPECT_EQ(events[1], "label dblclick 19");
}

TEST_F(GridInput, TheDragImageAndHiddenRowsTakeNoMouse)
{
    render::GridImage& drag = grid.Casella(render::DragImageIndex);
    drag.setLeft(7 * 480);
    drag.setTop(600);
    drag.setSide(480);
    drag.setVisible(true);
    grid.Casella(8).setVisible(false);
    press(&grid, at(7 * 480 + 240, 600 + 240));
    release(&grid, at(7 * 480 + 240, 600 + 240));
    press(&grid, at(8 * 480 + 240, 600 + 240));
    release(&grid, at(8 * 480 + 240, 600 + 240));
    EXPECT_EQ(events, (Events{"image down 7 b1 s0 240,240", "image up 7 b1 s0 240,240", "image click 7"}));
}

} // namespace
