// What the page's pieces share (html_page.cpp, model_page.cpp): the inputs' colours, escaping, numbers
// for SVG coordinates and round axis steps.
#pragma once

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "results/core/printable_text.h"

inline constexpr const char* PAGE_PALETTE[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                               "#9467bd", "#8c564b", "#e377c2", "#7f7f7f"};

inline const char* InputColour(std::size_t input) {
    return PAGE_PALETTE[input % std::size(PAGE_PALETTE)];
}

// The page's own text with its markup characters escaped.
inline std::string Markup(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Free text (from records, paths) as page text: control characters written out, markup escaped.
inline std::string Escape(const std::string& text) {
    return Markup(PrintableText(text));
}

// An SVG coordinate: one decimal, never "nan" or "inf" (a value that is not finite is drawn at 0).
inline std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::isfinite(value) ? value : 0.0);
    return text;
}

// A step of 1, 2 or 5 times a power of ten giving at most six ticks up to `top`.
inline double TickStep(double top) {
    if (!(top > 0) || !std::isfinite(top)) return 1;
    const double raw = top / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw) return factor * power;
    return 10 * power;
}
