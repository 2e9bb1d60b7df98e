#ifndef TESTS_TESTROW_H
#define TESTS_TESTROW_H

// Plain rows for the list tests: a row whose markup is given, and an account header kind
// with a one-entry menu.

#include <QMenu>

#include "TreeView/messagegroup.h"
#include "TreeView/webtreeitem.h"

class TestRow : public WebTreeItem
{
    Q_OBJECT
public:
    explicit TestRow(const QString &id, const QString &markup = QString())
        : markup(markup.isNull() ? id : markup)
    {
        setId(id);
    }

    void doubleClick(WebTreeActionHelper *) override {}
    void handleLink(WebTreeActionHelper *, QString, QString) override {}
    void createContextMenu() override {}
    QString toXML() override { return markup; }

    QString markup;
};

// A row whose class builds a menu, made once, unless told to build none.
class MenuRow : public TestRow
{
    Q_OBJECT
public:
    using TestRow::TestRow;
    bool buildsMenu = true;
    void createContextMenu() override
    {
        if (getContextMenu() || !buildsMenu)
            return;
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("first entry"));
        menu->addAction(QStringLiteral("second entry"));
        setContextMenu(menu);
    }
    QMenu *menu() const { return getContextMenu(); }
    WebTreeActionHelper *helper() const { return getActionHelper(); }
};

class TestGroup : public MessageGroup
{
    Q_OBJECT
public:
    using MessageGroup::MessageGroup;
    void createContextMenu() override {}
};

#endif
