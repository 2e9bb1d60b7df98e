// The skin value records: full sizes computed once, frame images loaded and replaced, and
// tab button groups that own their buttons exactly once.

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "SkinUtils/appbuttons.h"
#include "SkinUtils/appimages.h"
#include "SkinUtils/appsizes.h"
#include "SkinUtils/appstatusbuttons.h"
#include "SkinUtils/apptabchangedbuttons.h"
#include "SkinUtils/apptitlelabel.h"
#include "testmain.h"

namespace {

// A button that reports its deletion, so the tests see who deletes what.
class CountedButton : public AppButtons
{
public:
    // The counter must outlive the button, so each test keeps it outside the scope that owns the
    // buttons.
    explicit CountedButton(int *deletions) : deletions(deletions) {}
    // Counts once per destruction, so a button deleted twice would show up as an extra count.
    ~CountedButton() override { ++*deletions; }

private:
    int *deletions;
};

// Sets the five placement values and returns the same pointer, so a new button can be built and
// placed in one expression.
AppButtons *placed(AppButtons *button, int x, int y, int width, int height, const QString &relativeTo)
{
    button->setXPosition(x);
    button->setYPosition(y);
    button->setWidth(width);
    button->setHeight(height);
    button->setRelativeTo(relativeTo);
    return button;
}

} // namespace

class TestSkinValues : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole test object and every test function, so files made by
    // image() take distinct names.
    QTemporaryDir scratch;

    QString image(const QString &name, const QSize &size)
    {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        const QString path = scratch.filePath(name);
        // On a failed save the path is empty, which makes the following size checks fail rather
        // than load something else.
        return picture.save(path) ? path : QString();
    }

private slots:
    void computeFull()
    {
        AppSizes sizes;
        sizes.setOuterTop(1);
        sizes.setOuterBottom(2);
        sizes.setOuterLeft(3);
        sizes.setOuterRight(4);
        sizes.setLeft(5);
        sizes.setRight(6);
        sizes.setTop(7);
        sizes.setBottom(8);
        sizes.computeFull();
        // Width adds the outer and inner left and right values, 3 + 4 + 5 + 6 = 18; height adds
        // the vertical ones, 1 + 2 + 7 + 8 = 18.
        QCOMPARE(sizes.getFullWidth(), 18);
        QCOMPARE(sizes.getFullHeight(), 18);
        // Full sizes change only when computed again.
        sizes.setLeft(15);
        QCOMPARE(sizes.getFullWidth(), 18);
        sizes.computeFull();
        // Recomputed with left set to 15, the width is 3 + 4 + 15 + 6 = 28 and the height is
        // unchanged.
        QCOMPARE(sizes.getFullWidth(), 28);
        QCOMPARE(sizes.getFullHeight(), 18);
        // A negative dock edge is stored as given.
        sizes.setDockEdgeTop(-1);
        QCOMPARE(sizes.getDockEdgeTop(), -1);
    }

    void newRecordsAreEmpty()
    {
        const AppImages images;
        // Every image slot starts as a null pointer until its setter runs.
        QVERIFY(!images.getMask() && !images.getTopLeft() && !images.getTopRight()
                && !images.getBottomLeft() && !images.getBottomRight() && !images.getLeft()
                && !images.getRight() && !images.getTop() && !images.getBottom());
        const AppButtons button;
        QVERIFY(button.getFile().isEmpty() && button.getOverFile().isEmpty()
                && button.getAlternativePressedFile().isEmpty() && button.getRelativeTo().isEmpty());
        const AppStatusButtons status;
        QVERIFY(status.getAvailableImage().isEmpty() && status.getOfflineImage().isEmpty());
        const AppTitleLabel title;
        QVERIFY(title.getColor().isEmpty() && title.getFont().isEmpty());
        const AppTabChangedButtons group;
        QCOMPARE(group.getXPosition(), 0);
        QCOMPARE(group.getYPosition(), 0);
        QCOMPARE(group.getWidth(), 0);
        QCOMPARE(group.getHeight(), 0);
        QVERIFY(group.getRelativeTo().isEmpty());
        // An empty group answers nullptr for any name.
        QCOMPARE(group.getAppButton(QStringLiteral("any")), nullptr);
    }

    void imagesLoadAndReplace()
    {
        QVERIFY(scratch.isValid());
        AppImages images;
        // A missing file still yields an image object, only a null one, so a non-null pointer does
        // not mean the file loaded.
        images.setMask(scratch.filePath(QStringLiteral("missing.png")));
        QVERIFY(images.getMask());
        QVERIFY(images.getMask()->isNull());

        images.setTopLeft(image(QStringLiteral("first.png"), QSize(3, 4)));
        QCOMPARE(images.getTopLeft()->size(), QSize(3, 4));
        // Setting a slot again replaces its image; the size now is the second file's.
        images.setTopLeft(image(QStringLiteral("second.png"), QSize(5, 6)));
        QCOMPARE(images.getTopLeft()->size(), QSize(5, 6));
        // Setting one slot leaves the others unset.
        QVERIFY(!images.getTopRight());

        // Setters and getters are paired by index, so both lists must keep the same order. Each
        // slot gets its own width, i + 1, so a setter that fills the wrong slot shows up.
        const QList<void (AppImages::*)(const QString &)> setters = {
            &AppImages::setTopRight, &AppImages::setBottomLeft, &AppImages::setBottomRight,
            &AppImages::setLeft,     &AppImages::setRight,      &AppImages::setTop,
            &AppImages::setBottom};
        const QList<QImage *(AppImages::*)() const> getters = {
            &AppImages::getTopRight, &AppImages::getBottomLeft, &AppImages::getBottomRight,
            &AppImages::getLeft,     &AppImages::getRight,      &AppImages::getTop,
            &AppImages::getBottom};
        for (int i = 0; i < setters.size(); ++i) {
            (images.*setters.at(i))(image(QStringLiteral("piece%1.png").arg(i), QSize(i + 1, 2)));
            QCOMPARE((images.*getters.at(i))()->size(), QSize(i + 1, 2));
        }
    }

    void tabGroupTakesPlacementFromItsFirstButton()
    {
        int deletions = 0;
        {
            AppTabChangedButtons group;
            AppButtons *a = placed(new CountedButton(&deletions), 10, 20, 30, 40, QStringLiteral("R"));
            AppButtons *b = placed(new CountedButton(&deletions), 1, 2, 3, 4, QStringLiteral("S"));
            group.setAppButton(QStringLiteral("first"), a);
            group.setAppButton(QStringLiteral("second"), b);
            // Placement comes from the first button stored, a (10, 20, 30, 40, "R"), not from b.
            QCOMPARE(group.getXPosition(), 10);
            QCOMPARE(group.getYPosition(), 20);
            QCOMPARE(group.getWidth(), 30);
            QCOMPARE(group.getHeight(), 40);
            QCOMPARE(group.getRelativeTo(), QStringLiteral("R"));
            QCOMPARE(group.getAppButton(QStringLiteral("second")), b);
            QCOMPARE(group.getAppButton(QStringLiteral("third")), nullptr);

            AppButtons *c = placed(new CountedButton(&deletions), 7, 7, 7, 7, QStringLiteral("T"));
            // Replacing the button stored under "first" deletes the old one.
            group.setAppButton(QStringLiteral("first"), c);
            QCOMPARE(deletions, 1); // a
            QCOMPARE(group.getAppButton(QStringLiteral("first")), c);
            // After a is deleted and c takes its name, the placement is still a's, so the group
            // keeps its own copy of the values.
            QCOMPARE(group.getXPosition(), 10);
            QCOMPARE(group.getRelativeTo(), QStringLiteral("R"));
        }
        QCOMPARE(deletions, 3); // a, then b and c with the group
    }

    void sameButtonStoredTwice()
    {
        int deletions = 0;
        {
            AppTabChangedButtons group;
            AppButtons *button = placed(new CountedButton(&deletions), 1, 2, 3, 4, QStringLiteral("R"));
            group.setAppButton(QStringLiteral("chat"), button);
            // Stored again under its own name: kept, not deleted.
            group.setAppButton(QStringLiteral("chat"), button);
            QCOMPARE(deletions, 0);
            QCOMPARE(group.getAppButton(QStringLiteral("chat")), button);
            // The button is still live and readable after being stored twice.
            QCOMPARE(button->getWidth(), 3);
            // Stored under another name: it moves there; one owner, one deletion.
            group.setAppButton(QStringLiteral("mail"), button);
            // Moving the button leaves the old name empty.
            QCOMPARE(group.getAppButton(QStringLiteral("chat")), nullptr);
            QCOMPARE(group.getAppButton(QStringLiteral("mail")), button);
            // Storing nullptr is accepted and reads back as nullptr.
            group.setAppButton(QStringLiteral("blog"), nullptr);
            QCOMPARE(group.getAppButton(QStringLiteral("blog")), nullptr);
        }
        // The group deletes the moved button once, when the group itself goes.
        QCOMPARE(deletions, 1);
    }

    void recordsDeleteWholeThroughTheirBase()
    {
        int deletions = 0;
        // The button is held through the AppElementSizes base, which CountedButton reaches through
        // AppButtons.
        AppElementSizes *sizes = new CountedButton(&deletions);
        delete sizes;
        // The count of 1 shows the derived destructor ran on delete through the base, which
        // requires a virtual destructor there.
        QCOMPARE(deletions, 1);
    }
};

HOLLET_TEST_MAIN(TestSkinValues)
#include "tst_skinvalues.moc"
