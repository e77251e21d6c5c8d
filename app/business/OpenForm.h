#pragma once

#include <QPointer>

#include <functional>

// The one open dialog form of a directory (a member's, a branch's): another
// opening replaces it, a save or a cancel closes it, and every change is
// announced through `changed`.
template<class Form>
class OpenForm
{
public:
    explicit OpenForm(std::function<void()> changed)
        : m_changed(std::move(changed))
    {}

    Form *get() const { return m_form; }

    // The form shown from now on (none: null); the one open before goes.
    void replace(Form *form)
    {
        delete m_form.data();
        m_form = form;
        m_changed();
    }

    void close()
    {
        if (!m_form)
            return;
        m_form->deleteLater();
        m_form = nullptr;
        m_changed();
    }

    // The directory is going: the form goes with it, unannounced.
    void discard() { delete m_form.data(); }

private:
    QPointer<Form> m_form;
    std::function<void()> m_changed;
};
