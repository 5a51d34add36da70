"""The program for a person whose locale is German: its menus, a circle's popup and the help text in German, from
the German translation, with the layout tool's figures made in the same locale. LANG alone chooses the language:
Qt reads it itself, so the locale need not be generated on the machine."""

from __future__ import annotations

import pytest

import accessibility
from desktop import wait_until
from layout_tool import run_layout_tool
from session import ON_LARGE_SCREEN, Figures

GERMAN = {"LANG": "de_DE.UTF-8", "LANGUAGE": "", "LC_ALL": "", "LC_MESSAGES": ""}

CIRCLE = "USBUpstreamHighlight0"


@pytest.fixture(scope="module")
def figures(layout_report, tmp_path_factory) -> Figures:
    """The program's figures as it is in German; the tests of this module start the program in German too."""
    pictures = str(tmp_path_factory.mktemp("pictures-de"))
    return Figures(run_layout_tool(layout_report, "--images", pictures, env=GERMAN), GERMAN)


def text_of(node) -> str:
    return node.get_text(0, -1) if node is not None else ""


def menu_bar_entries(app) -> list[str]:
    window = app.a11y.window(app.figures.main_title)
    bar = next((node for node in accessibility.descendants(window) if accessibility.role(node) == "menu bar"), None)
    return [accessibility.name(node) for node in accessibility.children(bar)] if bar is not None else []


@ON_LARGE_SCREEN
def test_a_german_locale_gets_german_menus_popups_and_help(app):
    figures = app.figures
    # The translation's own words: a program and tool that both stayed English would agree with each other.
    assert (figures.main_title, figures.help_title, figures.title_of(CIRCLE)) == (
        "Einrichtung", "Anleitung zum Programm", "USB-Upstream")

    # The help text, with the names the definition gives put in; then Start, and Esc in the tour's first stop.
    app.help_window()
    help_text = wait_until(lambda: text_of(app.a11y.find(figures.help_title, figures.help_text, "text")))
    assert help_text.startswith("Einstellungsprogramm für Quenvo Portavo\n"), help_text
    assert "Gelbe Kreise erklären, wie Sie Jumper und Schalter einstellen." in help_text, help_text
    assert app.a11y.find(figures.help_title, "Starten", "push button"), "the help window has no button 'Starten'"
    app.dismiss_help()

    # The menu bar: the definition's menus and those the circles add, in the same order as in English.
    app.main_window()
    entries = wait_until(lambda: (found := menu_bar_entries(app)) == ["Datei", "Einstellungen", "Optionen", "Hilfe"]
                         and found)
    assert entries, f"the menu bar shows {menu_bar_entries(app)}"
    assert app.a11y.menu_item("Optionen", "USB-Upstream"), "the menu Optionen has no item USB-Upstream"
    assert app.a11y.menu_item("Hilfe", "Technischer Support"), "the menu Hilfe has no item Technischer Support"

    # A circle's popup: its explanation and its buttons.
    _, _, _ = app.hover(CIRCLE)
    title = figures.title_of(CIRCLE)
    memo = wait_until(lambda: app.a11y.find(title, title, "text"))
    assert text_of(memo) == ("Der „Upstream“-USB-Port hat eine USB-Buchse vom Typ B und einen alternativen Anschluss "
                             "für Embedded-Anwendungen."), text_of(memo)
    for button in ("Zurück", "Weiter", "Fertig"):
        assert app.a11y.find(title, button, "push button"), f"'{title}' has no button '{button}'"
