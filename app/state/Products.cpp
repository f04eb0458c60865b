/*
 * Holds the product table and builds the names that join a site's display line or image path with
 * a product index: the padded site name followed by the product's list name for the fetch list,
 * and the site's image path followed by the product's suffix.
 */
#include "Products.h"

#include "Text.h"

namespace stormtap {

const std::array<Product, ProductCount> Products = {{
    {"Tilt 1 Base Reflecivity", true, "Base Reflectivity", "", "N0R"},
    {"Tilt 1 Base Velocity", true, "Base Velocity", "anbv.gif", "N0V"},
    {"1-Hour Total Precipitation", true, "1-Hr Precip Total", "xn1r.gif", "N1P"},
    {"3-Hour Total Precipitation", false, "3-Hr Precip Total", "xn3r.gif", "N3P"},
    {"Storm Total Precipitation", false, "Storm Precip Total", "xnsr.gif", "NTP"},
    {"Composite Reflecivity", false, "Composite Reflectivity", "xnat.gif", "NCR"},
}};

QString paddedSiteName(const QString &displayLine)
{
    // mid(5) skips the five prefix characters, so the name starts at the sixth.
    QString name = trimBlanks(displayLine.mid(5));
    // Pads to exactly 14 characters: "New York" (8) gains 6 blanks, while a name of 14 or more is
    // left as it is.
    while (name.size() <= 13)
        name += QLatin1Char(' ');
    return name;
}

QString fetchListLine(const QString &displayLine, int product)
{
    return paddedSiteName(displayLine) + QLatin1Char(' ') + QLatin1String(Products[product].listName);
}

QString productImagePath(const QString &siteImagePath, int product)
{
    // The first product's suffix is empty, so its image path is the site's own path.
    return siteImagePath + QLatin1String(Products[product].suffix);
}

} // namespace stormtap
