# The start-up phases from scripts/bench.sh's own numbers, one bar per program.
#   gnuplot -e "data='PHASES.dat'; out='startup-phases.png'" startup_phases.gp
set terminal pngcairo size 900,380 font "DejaVu Sans,10"
set output out
set title "Start-up, median of 24 runs (phases shorter than 10 ms unnamed)"
set xlabel "milliseconds from launch"
set yrange [-0.6:2.6]
set ytics ("empty Qt window" 0, "empty window,\nthen the store" 1, "VELMORA" 2)
set xrange [0:*]
set grid xtics
set key off
set style fill solid 0.85 border lc rgb "white"
set palette defined (0 "#9aa5b1", 1 "#5b8def", 2 "#3fb68b", 3 "#e8a33d", 4 "#d9534f")
unset colorbox
set cbrange [0:4]
plot data using (($2+$3)/2):1:2:3:($1-0.3):($1+0.3):4 with boxxyerror fc palette, \
     data using (($2+$3)/2):($1+0.42):(($3-$2) >= 10 ? stringcolumn(5) : "") with labels font ",8", \
     data using 3:($1-0.42):(($3-$2) >= 3 ? sprintf("%.0f", $3) : "") with labels font ",8"
