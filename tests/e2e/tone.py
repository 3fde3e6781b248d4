"""The pitch of a steady tone in captured or recorded samples."""


def frequency(samples, rate):
    """From the tone's rising zero crossings, found between samples."""
    crossings = []
    for i in range(1, len(samples)):
        a, b = samples[i - 1], samples[i]
        if a < 0 <= b:
            crossings.append(i - 1 + (-a) / (b - a))
    if len(crossings) < 3:
        return 0.0
    return rate * (len(crossings) - 1) / (crossings[-1] - crossings[0])
