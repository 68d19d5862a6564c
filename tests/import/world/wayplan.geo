# How the grid of this world lies on the earth (wayplan-import).
# Stereographic on a sphere of 3440.0648 nm, 7.2 grid units to the nm, the centre at grid north 16512, east 16512.
projection stereographic
centre 37.61867421 -122.37500761
scale 0.9961926008
radius 600.0
around KSFO
