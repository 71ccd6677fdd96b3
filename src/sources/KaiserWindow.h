#pragma once

#include <cmath>

// The Kaiser window that shapes the sinc kernels of the resampler and of the
// stretch's fractional frame reads.
class KaiserWindow
{
public:
    explicit KaiserWindow (double betaToUse) noexcept
        : beta (betaToUse), norm (besselI0 (betaToUse))
    {
    }

    // The window at u in [-1, 1] (0 outside), 1 at its centre.
    double operator() (double u) const noexcept
    {
        if (! (std::abs (u) < 1.0))
            return 0.0;

        return besselI0 (beta * std::sqrt (1.0 - u * u)) / norm;
    }

    // The modified Bessel function of the first kind, order 0.
    static double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;

        for (int k = 1; k < 200; ++k)
        {
            const auto t = x / (2.0 * k);
            term *= t * t;
            sum += term;

            if (term < sum * 1.0e-17)
                break;
        }

        return sum;
    }

private:
    double beta, norm;
};
