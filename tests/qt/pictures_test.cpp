// The pictures of the picture buttons.

#include "qt/pictures.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace tarem {
namespace {

// On a scaled screen a picture is drawn at the screen's resolution, not enlarged from a
// small image: a 24-pixel icon at scale 2 is a 48-pixel image. (An icon made from one
// 32-pixel image gives 32 pixels there and is blurred up to 48 on the screen.)
TEST(Pictures, AreDrawnAtTheScreensResolution) {
    for (const char* name : {"sound-off", "refresh"}) {
        const QIcon icon = qt::PictureIcon(name);
        ASSERT_FALSE(icon.isNull()) << name;
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            const QPixmap pixmap = icon.pixmap(QSize(24, 24), scale);
            const QSize expected = QSize(24, 24) * scale;
            EXPECT_EQ(pixmap.size(), expected) << name << " at " << scale;
            EXPECT_EQ(pixmap.devicePixelRatio(), scale) << name;
        }
    }
    EXPECT_TRUE(qt::PictureIcon("no-such-picture").isNull());
}

} // namespace
} // namespace tarem
