/*
 * Builds the update window's central widget with an empty, margin-free vertical layout and sets
 * the window's title.
 */
#include "updaterwindowform.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QVBoxLayout>

void UpdaterWindowForm::setupUi(QMainWindow *window)
{
    // An object name that is already set is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("UpdaterWindow"));
    // UpdaterWindow fixes the size at 580 by 245 right after this.
    window->resize(640, 480);
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // The central widget paints its own background behind the pages.
    centralWidget->setAutoFillBackground(true);
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    window->setCentralWidget(centralWidget);
    window->setWindowTitle(QCoreApplication::translate("UpdaterWindow", "Aktualizacja programu"));
}
