# Third-party libraries the host layer uses; kept apart so the main list stays readable.
