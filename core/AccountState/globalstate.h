#ifndef HOLLET_GLOBALSTATE_H
#define HOLLET_GLOBALSTATE_H

// A value that several accounts make up together (the global state icon, the global
// description); it announces every change. Its members are not owned.

#include <QList>
#include <QObject>
#include <QVariant>

class AccountState;

class GlobalState : public QObject
{
    Q_OBJECT
public:
    GlobalState();
    ~GlobalState() override;

    // Appends, also a pointer already present.
    void addAccount(AccountState *account);
    // Removes the first occurrence; nothing when absent.
    void removeAccount(AccountState *account);
    void clearAccounts();
    QList<AccountState *> getAccounts() const;

    // Takes the new value and emits globalStateChanged(), also when the value stays.
    virtual void changeGlobal(QVariant value) = 0;

    QList<AccountState *> accounts;

signals:
    void globalStateChanged();
};

#endif
