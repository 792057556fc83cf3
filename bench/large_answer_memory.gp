# Peak memory of one large answer against its size: once parsed with its issues passed over,
# once its goods issues are read, for a declared length and a chunked answer.
# Lines of `data`: "MB MODE answer BYTES parsed_peak BYTES loaded_peak BYTES issues N".
#   gnuplot -e "data='MEMORY.dat'; out='large-answer-memory.png'" large_answer_memory.gp
set terminal pngcairo size 900,500 font "DejaVu Sans,10"
set output out
set title "Peak memory above the start, one answer of goods issues"
set xlabel "answer (MB)"
set ylabel "peak memory (MB)"
set key top left
set grid
set xrange [0:220]
set yrange [0:*]
mb(bytes) = bytes / 1048576.0
# Rows alternate: the declared length first, then the chunked answer.
plot data every 2 using (mb($4)):(mb($6)) with linespoints lw 2 pt 7 title "parsed (length declared)", \
     data every 2::1 using (mb($4)):(mb($6)) with linespoints lw 2 pt 6 dt 2 title "parsed (chunked)", \
     data every 2 using (mb($4)):(mb($8)) with linespoints lw 2 pt 5 title "goods issues read (length declared)", \
     data every 2::1 using (mb($4)):(mb($8)) with linespoints lw 2 pt 4 dt 2 title "goods issues read (chunked)", \
     2 * x with lines lc rgb "#888888" dt 3 title "2x the answer", \
     2.5 * x with lines lc rgb "#444444" dt 3 title "2.5x the answer"
